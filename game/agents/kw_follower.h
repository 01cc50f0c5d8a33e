// A person of the city crowd. It starts neutral and walks between waypoints; a group that
// touches it takes it in, and it then runs after that group's leader and spreads the group:
// it converts neutral people and members of strictly smaller groups that it touches.
#pragma once

#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_counters.h"

namespace engine {
class NavMeshAgent;
}
class Kw_AnimationController;
class Kw_ParticleController;

class Kw_Follower : public engine::Component {
 public:
  /// A person who joins a group takes the group's material this long after the burst.
  static constexpr float kMaterialChangeSeconds = 0.7f;

  // What the mover reads every frame comes first, together: a crowd's pass then loads the
  // fewest cache lines of each person.
  engine::Handle<engine::NavMeshAgent> thisAgent;
  /// A waypoint node while neutral; the group leader's transform while following.
  engine::Handle<engine::Transform> target;
  bool isFollowingLeader = false;
  int walkingSpeed = 4;
  int walkingAccel = 4;
  float lastSetTime = 0;
  float lastSetTime2 = 0;

 private:
  friend class Kw_MoveToTargetSystem;
  // What the mover last wrote into the animation's requested state and the agent's speed and
  // acceleration (only the mover writes them): a frame that asks for the same again touches
  // neither. -1: nothing written yet.
  int movedAnimState_ = -1;
  float movedSpeed_ = -1;
  float movedAccel_ = -1;
  /// How many bytes from the start of the person a move reads.
  std::size_t moveBytes() const {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&movedAccel_ + 1) -
                                    reinterpret_cast<const char*>(this));
  }

 public:
  engine::Handle<engine::Transform> thisTrans;
  engine::MaterialRef thisMaterial;
  /// The group; null while neutral, never set back to null.
  GroupRef data;
  /// The person's animation; set once, before the first move.
  engine::Handle<Kw_AnimationController> thisAnimator;
  int FolowingSpeed = 8;
  int FolowingAccel = 8;
  engine::Handle<Kw_ParticleController> particle;
  float timeSinceGotLeader = 0;

  /// People started since the match began; reset by the match manager, never decremented.
  static inline int& TotalFollowersCount = MatchCounters::startedPeople;
  /// The navigation budget every person asks for, in search iterations per frame.
  static constexpr int kPathfindingIterationsPerFrame = 500;

  /// The joining effects: the burst in the group's colour, following the group's leader, and
  /// the group's look 0.7 s later. Set `data` to the new group first.
  void ChangeMaterial();
  /// Moves this person into `group` with every change a conversion makes: counts, badges,
  /// target, look and physics layer, taking it from the group it follows, if any.
  void JoinGroup(const GroupRef& group, engine::Transform* leader);

  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(engine::Collision& collision) override;

 protected:
  void Start() override;

 private:
  void FindOneNode();
  void ContactRule(engine::Object& other);
  void ApplyLook();
};

/// Refreshes a group's badge text, if it has a badge.
void RefreshBadge(const Kw_GroupData& group);
/// Sets the material of every active skinned mesh in the tree under `root`.
void SetSkinnedMaterial(engine::Object& root, const engine::MaterialRef& material);
