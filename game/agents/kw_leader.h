// A computer leader: roams the city toward what its scanner finds, chases the player's leader
// while on screen and larger, takes people in on contact, and dies when touched while its
// group is empty.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_roles.h"

namespace engine {
class NavMeshAgent;
}
class Kw_TriggerSearch;
class Kw_AnimationController;

enum class LeaderStates { getFollowers = 0, TravelArround = 1, AttackOthers = 2, Die = 3 };

class Kw_Leader : public MatchLeader {
 public:
  float followingSpeed = 10;
  float followingAccel = 10;
  engine::Handle<Kw_TriggerSearch> scanTrigger;
  int killCount = 0;
  float distanceToTarget = 0;
  engine::Handle<Kw_AnimationController> KwAnimationController;
  GroupRef data;
  LeaderStates currentState = LeaderStates::getFollowers;

  /// A leader can neither take people nor die this long after it starts (graceSeconds,
  /// which the template may set otherwise).
  static constexpr float kGraceSeconds = 5.0f;
  float graceSeconds = kGraceSeconds;
  /// A goal this close counts as reached: at most kReachDistance, and no farther than the
  /// leader touches a person, or it would stop short of the person it came for.
  static constexpr float kReachDistance = 4.0f;
  float reachDistance = kReachDistance;

  /// Leads `row` (sets data); the leader reads the row's material when it starts.
  void LeadRow(const GroupRef& row) override { data = row; }
  const GroupRef& row() const override { return data; }
  /// Wears the group's look.
  void ChangeMaterial();
  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  /// Spawns one member beside the leader, straight into its group.
  void CreateDubleFollower();
  void Die(Kw_GroupData& killer);
  void SetSpeed(float speed, float accel);

  engine::Handle<engine::NavMeshAgent> thisAgent;
  float TimeStarted = 0;
};
