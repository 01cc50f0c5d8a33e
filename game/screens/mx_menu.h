// The main menu of the game scene: Play starts the match in this scene.
#pragma once

#include "engine/core/handle.h"
#include "game/screens/menu_screen.h"

class Mx_Menu : public MenuScreen {
 public:
  static engine::Handle<Mx_Menu> instance;

  /// Steps the skin selector's currentIndex directly; it wraps on its next step.
  void Left() override;
  void Right() override;

 protected:
  void Awake() override { instance = this; }
  void StartAction() override;
};
