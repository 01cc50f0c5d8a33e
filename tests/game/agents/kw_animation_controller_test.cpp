/*
 * Drives the animation controller with state numbers and checks which animator state plays, using
 * a small engine with just the animation module. A test builds a character, writes
 * currentAnimState and steps frames; the controller acts on the number in a physics step,
 * comparing it with the number it applied last. Most characters use a controller with an extra
 * default state, which shows when no switch has happened. The fixture's animator pointer follows
 * the latest character built.
 */
#include "game/agents/kw_animation_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim_module.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

constexpr float kFrame = 1.0f / 30;

// The character states plus a default "Spawn" state, so that "plays nothing" can be told
// apart from "plays Idle".
std::shared_ptr<const engine::AnimatorController> WithSpawnState() {
  engine::AnimatorControllerDef def;
  engine::AnimatorLayerDef layer;
  // Spawn comes first and no default is named, so it is the state that plays until a request
  // changes it. Each state lasts 2 s, which makes one second of play a normalized time of 0.5.
  for (const char* name : {"Spawn", "Idle", "Walking", "Running"}) {
    engine::AnimatorStateDef s;
    s.name = name;
    s.length = 2;
    layer.states.push_back(s);
  }
  def.layers.push_back(layer);
  return engine::AnimatorController::Create(def);
}

class AnimationControllerFixture : public ::testing::Test {
 protected:
  AnimationControllerFixture() {
    // Logging to stderr is a process-wide setting; the destructor turns it back on for other
    // tests.
    engine::Log::SetStderr(false);
    engine.AddModule(anim);
  }
  ~AnimationControllerFixture() override { engine::Log::SetStderr(true); }

  /// A character as the templates build it: an animator on the model, the controller on the root.
  Kw_AnimationController& MakeCharacter(std::shared_ptr<const engine::AnimatorController> controller,
                                        bool wire = true) {
    engine::Object& root = engine.CreateObject("Person");
    engine::Object& model = engine.CreateObject("Model", &root.transform());
    animator = &model.AddComponent<engine::Animator>(std::move(controller));
    auto& c = root.AddComponent<Kw_AnimationController>();
    if (wire) c.thisAnimator = animator;
    return c;
  }
  void Step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }

  engine::Engine engine;
  engine::AnimModule anim{engine};
  engine::Animator* animator = nullptr;
};

using AnimationController = AnimationControllerFixture;

TEST_F(AnimationController, StartSwitchesOffRootMotion) {
  MakeCharacter(Kw_AnimationController::CharacterController());
  ASSERT_TRUE(animator->applyRootMotion);
  Step();
  EXPECT_FALSE(animator->applyRootMotion);
}

TEST_F(AnimationController, EachNumberPlaysItsNamedState) {
  Kw_AnimationController& c = MakeCharacter(WithSpawnState());
  struct Request {
    int state;
    const char* plays;
  };
  // Idle comes after Running here, since a first request of 0 switches nothing. 7 and -1 name no
  // state and leave Running playing.
  const Request requests[] = {{1, "Walking"}, {2, "Running"},  {0, "Idle"},   {2, "Running"},
                              {7, "Running"}, {-1, "Running"}, {1, "Walking"}};
  for (const Request& r : requests) {
    c.currentAnimState = r.state;
    Step();
    EXPECT_EQ(animator->currentStateName(), r.plays) << "request " << r.state;
    EXPECT_FALSE(animator->IsInTransition()) << "switches at once, with no cross-fade";
  }
}

TEST_F(AnimationController, AFirstRequestOfIdleKeepsTheDefaultState) {
  Kw_AnimationController& c = MakeCharacter(WithSpawnState());
  // 0 is also what counts as applied before any request, so no change is seen.
  c.currentAnimState = 0;
  Step(5);
  EXPECT_EQ(animator->currentStateName(), "Spawn");
}

TEST_F(AnimationController, WritingTheSameStateEveryFramePlaysItOnce) {
  Kw_AnimationController& c = MakeCharacter(WithSpawnState());
  for (int i = 0; i < 30; ++i) {
    c.currentAnimState = 2;
    Step();
  }
  EXPECT_EQ(animator->currentStateName(), "Running");
  // Played once, about a second ago: replaying every step would keep it near 0.
  EXPECT_GT(animator->GetCurrentState().normalizedTime, 0.4f);
}

TEST_F(AnimationController, AnUnlistedNumberCountsAsAppliedSoTheOldStateReplays) {
  Kw_AnimationController& c = MakeCharacter(WithSpawnState());
  c.currentAnimState = 2;
  // Takes Running to about 0.5. After the 9, the renewed 2 is a change again and restarts it; one
  // frame gives 1/30 s of 2 s, about 0.017. Without that restart it would still be near 0.5.
  Step(30);
  c.currentAnimState = 9;
  Step();
  c.currentAnimState = 2;
  Step();
  EXPECT_EQ(animator->currentStateName(), "Running");
  EXPECT_LT(animator->GetCurrentState().normalizedTime, 0.05f) << "Running started again";
}

TEST_F(AnimationController, TheSwitchWaitsForAPhysicsStep) {
  Kw_AnimationController& c = MakeCharacter(WithSpawnState());
  Step();
  c.currentAnimState = 1;
  Step(1, 0.005f);  // too short for a fixed step
  EXPECT_EQ(animator->currentStateName(), "Spawn");
  // Adds up with the 5 ms before it, and the physics step that now runs applies the waiting
  // request.
  Step(1, 0.02f);
  EXPECT_EQ(animator->currentStateName(), "Walking");
}

TEST_F(AnimationController, ACharacterWithoutAnAnimatorIgnoresRequests) {
  Kw_AnimationController& unwired = MakeCharacter(WithSpawnState(), /*wire=*/false);
  // Kept aside because the next MakeCharacter points the fixture's animator at the second
  // character.
  engine::Animator* untouched = animator;
  Kw_AnimationController& orphan = MakeCharacter(WithSpawnState());
  engine.Destroy(animator->gameObject());  // its animator goes with the model
  for (int s : {1, 2, 0, 2}) {
    unwired.currentAnimState = s;
    orphan.currentAnimState = s;
    Step();
  }
  EXPECT_EQ(untouched->currentStateName(), "Spawn");
  EXPECT_TRUE(untouched->applyRootMotion);
  EXPECT_FALSE(orphan.thisAnimator);
}

TEST(AnimationControllerStates, TheCharacterControllerHasTheStatesTheGameNames) {
  auto controller = Kw_AnimationController::CharacterController();
  ASSERT_EQ(controller->layers().size(), 1u);
  const auto& layer = controller->layers()[0];
  // A negative index cast to size_t below would turn into a huge one, so it stops the test here.
  ASSERT_GE(layer.defaultState, 0);
  EXPECT_EQ(layer.states[static_cast<std::size_t>(layer.defaultState)].name, "Idle");
  for (const char* name : {"Idle", "Walking", "Running"}) EXPECT_GE(controller->FindState(0, name), 0) << name;
}

}  // namespace
