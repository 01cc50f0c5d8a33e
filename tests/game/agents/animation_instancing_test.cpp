// A character drawn instanced plays the baked clip of the number its controller is given.
#include "engine/anim/animation_instance.h"
#include "engine/anim/animation_instancing_manager.h"
#include "engine/anim/animator.h"
#include "game/agents/kw_animation_controller.h"
#include "support/test_world.h"

class InstancedAnimation : public TestWorld {
 protected:
  // Gives the controller both an animator and an instance, so either one could play the requested
  // state; the instancing switch decides which.
  Kw_AnimationController& Character() {
    engine::Object& o = engine.CreateObject("character");
    auto& controller = o.AddComponent<Kw_AnimationController>();
    controller.thisAnimator = o.AddComponent<engine::Animator>(Kw_AnimationController::CharacterController());
    controller.thisInstance = o.AddComponent<engine::AnimationInstance>();
    return controller;
  }
  // The switch is static and outlives the test object, so it is turned off again here even after a
  // failed expectation, or later tests would run instanced.
  void TearDown() override { engine::AnimationInstancingManager::UseInstancing(false); }
};

TEST_F(InstancedAnimation, TheInstancePlaysTheClipOfTheRequestedStateOnlyWhenInstancing) {
  engine::AnimationInstancingManager::UseInstancing(true);
  Kw_AnimationController& on = Character();
  engine::AnimationInstancingManager::UseInstancing(false);
  Kw_AnimationController& off = Character();
  // Starts with 2 and goes down to 1: the second pass expects a number different from the first,
  // so an instance stuck on its first clip fails.
  for (int state : {2, 1}) {
    engine::AnimationInstancingManager::UseInstancing(true);
    on.currentAnimState = state;
    Step();
    EXPECT_EQ(on.thisInstance->currentAnimation(), state);
    EXPECT_FALSE(on.thisInstance->IsPaused());
    engine::AnimationInstancingManager::UseInstancing(false);
    off.currentAnimState = state;
    Step();
    EXPECT_EQ(off.thisInstance->currentAnimation(), -1) << "drawn by its animator, not the instance";
  }
}
