// Keeps a computer group's on-screen flag equal to whether its leader's body is visible.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/match/match_roles.h"

class Kwo_OnScreenLeader : public engine::Component {
 public:
  engine::Handle<MatchLeader> leaderScript;

  void OnBecameVisible() override { SetFlag(true); }
  void OnBecameInvisible() override { SetFlag(false); }

 private:
  void SetFlag(bool on) {
    if (leaderScript && leaderScript->row()) leaderScript->row()->isLeaderOnScreen = on;
  }
};
