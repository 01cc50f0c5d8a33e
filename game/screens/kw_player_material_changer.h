// The skin choice: the player takes the look of one of the computer rows, free, or one of the
// earned looks after them once the player's record unlocks it. The choice is shown on the
// figures under this object, copied into the player's roster row 0 and stored across runs. The
// menu's arrows and the keys Q and E step it; it wraps at both ends, and a step passes over a
// locked look, saying on the menu what unlocks it.
#pragma once

#include <climits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "game/match/kw_group_data.h"
#include "game/screens/earned_looks.h"

class Kw_GameManager;

class Kw_PlayerMaterialChanger : public engine::Component {
 public:
  /// The stored preference: the chosen row, 0 when never stored.
  static constexpr const char* kPreferenceKey = "PlayerIndexMat";

  engine::Handle<Kw_GameManager> KwGameMangerInstance;
  /// The manager's roster, as it starts.
  std::vector<GroupRef> data;
  /// The looks earned beyond the rows', chosen as indices rows .. rows + earnedLooks.size() - 1.
  std::vector<EarnedLook> earnedLooks;
  /// The choice: a row 1 .. rows - 1 (row 0 is the player's own, never a source), or an earned
  /// look after them, once wrapped.
  int currentIndex = 0;
  /// The row last applied.
  int lastIndex = 0;

  /// Step down or up by one; the next selection step wraps and applies. The index may come
  /// from the stored file, so a step saturates rather than overflow: both ends wrap alike.
  void leftButton() { currentIndex = currentIndex > INT_MIN ? currentIndex - 1 : currentIndex; }
  void rightButton() { currentIndex = currentIndex < INT_MAX ? currentIndex + 1 : currentIndex; }
  /// Every skinned figure under this object takes `mat`.
  void ChangeMaterial(const engine::MaterialRef& mat);
  /// The earned look at choice `index`; null for a row's look (always free) or out of range.
  const EarnedLook* EarnedAt(int index) const;
  /// Whether choice `index` is an earned look that `record` has not unlocked.
  bool Locked(int index, const PlayerProgress& record) const;

 protected:
  void Start() override;
  void Update() override;
};
