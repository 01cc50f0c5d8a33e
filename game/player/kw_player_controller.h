// The leader the user steers: the leader of roster row 0.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/match/kw_group_data.h"

class Kw_PlayerController : public engine::Component {
 public:
  GroupRef data;
  bool isPlayer = true;
  /// The LeaderName of the group whose member killed the player; empty from each scene load.
  static inline std::string killedBy;

  /// Binds roster row 0 to this leader and hides its crown.
  void SetUp();
  /// Shows the player's badge and marks the player on screen.
  void startPlayer();
  void stopPlayer();

 protected:
  void Start() override;
};
