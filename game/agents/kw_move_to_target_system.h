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

  /// A member's path to its leader is recomputed at most about once a second.
  static constexpr float kFollowRefreshSeconds = 1.0f;
  /// Speed and acceleration of a member with no path and a stale one: it nearly stops until a
  /// new path is found.
  static constexpr float kStalePathSpeed = 0.1f;
  /// A neutral person this close to its waypoint node picks a new one.
  static constexpr float kNodeReachedDistance = 2.0f;
  /// A neutral person's destination is refreshed at most once every 3 s.
  static constexpr float kWanderRefreshSeconds = 3.0f;
};
