// A main menu for a scene without a match: Play loads the game scene (build index 1).
#pragma once

#include "engine/core/handle.h"
#include "game/screens/menu_screen.h"

class menu : public MenuScreen {
 public:
  static engine::Handle<menu> instance;
  /// The build index Play loads.
  static constexpr int kGameSceneIndex = 1;

  /// Through the skin selector's own buttons.
  void Left() override;
  void Right() override;

 protected:
  void Awake() override { instance = this; }
  void StartAction() override;
};
