// Switches a character's animator to the state another component asks for by number
// (0 idle, 1 walking, 2 running). Hundreds of people write their state every frame, so the
// animator is touched only when the number changes.
#pragma once

#include <memory>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class Kw_AnimationController : public engine::Component {
 public:
  /// The animation states by number, as other components request them.
  enum AnimState : int { kIdle = 0, kWalking = 1, kRunning = 2 };

  /// The requested state: kIdle "Idle", kWalking "Walking", kRunning "Running"; any other
  /// number plays nothing.
  int currentAnimState = kIdle;

 private:
  /// The state last applied. Starting at 0 means a first request of 0 plays nothing and the
  /// animator stays in its default state.
  int lastAnimState = kIdle;

 public:
  /// The character's animator, set by the template; may be absent.
  engine::Handle<engine::Animator> thisAnimator;
  /// The character's baked animation player, drawn when the crowd is instanced; it plays the
  /// clip of the same number as the animator's state. May be absent.
  engine::Handle<engine::AnimationInstance> thisInstance;

  /// The animator controller every character template shares: "Idle" (the default),
  /// "Walking" and "Running", looping, with no transitions of their own.
  static std::shared_ptr<const engine::AnimatorController> CharacterController();

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  void AnimUpdate();
};
