// Keeps a computer group's on-screen flag equal to whether its leader's body is visible.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/agents/kw_leader.h"

class Kwo_OnScreenLeader : public engine::Component {
 public:
  engine::Handle<Kw_Leader> leaderScript;

  void OnBecameVisible() override { SetFlag(true); }
  void OnBecameInvisible() override { SetFlag(false); }

 private:
  void SetFlag(bool on) {
    if (leaderScript && leaderScript->data) leaderScript->data->isLeaderOnScreen = on;
  }
};
