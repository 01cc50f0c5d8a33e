// Moves every person once a frame: members run after their leader at a speed that grows with
// the distance; neutral people walk from one random waypoint to the next.
#pragma once

#include "engine/ecs/system.h"

class Kw_Follower;

class Kw_MoveToTargetSystem : public engine::System {
 public:
  /// The shape of the system's query: one record per person.
  struct FollowAgent {
    Kw_Follower* followerInstance;
  };

  void OnUpdate() override;
  /// The work for one person; public so that it can be tested on its own.
  static void Move(Kw_Follower& m, float now, float frameDuration);
  /// Speed and acceleration of a member `distance` behind its leader.
  static float FollowingSpeed(float distance) { return distance / 20.0f * 14.0f + 2.0f; }
};
