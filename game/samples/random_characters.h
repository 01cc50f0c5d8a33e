// A demonstration character that wanders at random around the origin of its scene. Read once
// at start (as everything that supports both modes reads it), the global instancing switch
// picks how it moves, so one scene can hold characters of both modes: instanced, it turns itself toward
// a goal while the baked clips play; otherwise a locomotion animator ("Speed", "Direction",
// "Jump", "Dive") carries it by root motion.
#pragma once

#include <memory>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"

class RandomCharacters : public engine::Component {
 public:
  /// Half-width of the square around the origin, on the ground, in which goals are drawn.
  float AvatarRange = 25;

  /// The locomotion animator with root motion: "Speed" 0 to 1 blends standing into moving,
  /// "Direction" -1 to 1 turns, "Jump" and "Dive" play their one-shot actions and come back.
  /// Its states are named after the baked clips they match.
  static std::shared_ptr<const engine::AnimatorController> LocomotionController();

  /// The baked clips it wanders with when instanced, as its animations 0 and 1, and the ground
  /// speed each carries it forward at (m/s). Both move: a character that picked a standing
  /// clip far from its goal would never reach it and never pick again.
  static constexpr int kWanderClips[2] = {1, 2};  // the bundle's Walking and Running
  static constexpr float kWanderSpeeds[2] = {1.4f, 3.5f};

  /// The goal it heads for; its height is always 0.
  engine::Vector3 targetPosition() const { return TargetPosition; }
  /// Whether it started instanced.
  bool isInstanced() const { return instanced; }

 protected:
  engine::Handle<engine::Animator> avatar;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(engine::Collision& collision) override;

 private:
  void UpdateInstanced();
  void UpdateAnimated(engine::Animator& animator);
  /// A point drawn uniformly from the square of AvatarRange, at height 0.
  engine::Vector3 NewGoal() const;

  engine::Handle<engine::AnimationInstance> instancing;
  float SpeedDampTime = 0.25f;
  float DirectionDampTime = 0.25f;
  engine::Vector3 TargetPosition{};
  /// The instancing switch as it stood at start.
  bool instanced = false;
  /// Which of its two animations plays (0 or 1) while instanced.
  int wanderAnimation = 0;
};
