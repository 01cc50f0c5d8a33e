// The skin choice: the player takes the look of one of the computer rows. The chosen row is
// shown on the figures under this object, copied into the player's roster row 0 and stored
// across runs. The menu's arrows and the keys Q and E step it; it wraps at both ends.
#pragma once

#include <climits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "game/match/kw_group_data.h"

class Kw_GameManager;

class Kw_PlayerMaterialChanger : public engine::Component {
 public:
  /// The stored preference: the chosen row, 0 when never stored.
  static constexpr const char* kPreferenceKey = "PlayerIndexMat";

  engine::Handle<Kw_GameManager> KwGameMangerInstance;
  /// The manager's roster, as it starts.
  std::vector<GroupRef> data;
  /// The chosen row: 1 .. rows - 1 once wrapped (row 0 is the player's own, never a source).
  int currentIndex = 0;
  /// The row last applied.
  int lastIndex = 0;

  /// Step down or up by one; the next selection step wraps and applies. The index may come
  /// from the stored file, so a step saturates rather than overflow: both ends wrap alike.
  void leftButton() { currentIndex = currentIndex > INT_MIN ? currentIndex - 1 : currentIndex; }
  void rightButton() { currentIndex = currentIndex < INT_MAX ? currentIndex + 1 : currentIndex; }
  /// Every skinned figure under this object takes `mat`.
  void ChangeMaterial(const engine::MaterialRef& mat);

 protected:
  void Start() override;
  void Update() override;
};
