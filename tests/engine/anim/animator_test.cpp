/*
 * Builds small animator controllers in code, attaches them to characters in a windowless engine
 * and checks states, fades, parameters and root motion after a known number of frames. A
 * definition made by the helpers goes through AnimatorController::Create into an Animator, and
 * each Step then runs engine frames that test the transitions and advance the time. Parameters are
 * set between frames, so a transition they allow is taken in the next step. The global log and
 * time scale are shared by all the tests, so those that change them put them back.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_module.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"

using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorControllerDef;
using engine::AnimatorLayerDef;
using engine::AnimatorParameterType;
using engine::AnimatorStateDef;
using engine::AnimatorTransitionDef;

namespace {

// A power of two, so that times add up exactly.
constexpr float kDt = 1.0f / 16;

// With the default length of 1 second, normalized time equals seconds, which lets most checks
// compare it directly with a number of steps.
AnimatorStateDef State(std::string name, float length = 1, bool loop = true) {
  AnimatorStateDef s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  return s;
}

// Makes a transition with a single condition and no exit time asked for. The default duration of 0
// switches at once instead of fading, and an empty `from` means any state.
AnimatorTransitionDef Transition(std::string from, std::string to, std::string parameter,
                                 AnimatorConditionMode mode = AnimatorConditionMode::If, float threshold = 0,
                                 float duration = 0) {
  AnimatorTransitionDef t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions.push_back({std::move(parameter), mode, threshold});
  t.duration = duration;
  return t;
}

// A headless engine with the animation module, and one animated character.
class AnimatorFixture : public ::testing::Test {
 protected:
  AnimatorFixture() {
    engine::Log::SetStderr(false);
    engine.AddModule(anim);
  }
  ~AnimatorFixture() override { engine::Log::SetStderr(true); }

  // Each call makes another object in the same engine, so one test can step several characters
  // together. The engine holds the component; the caller only gets a reference.
  Animator& MakeAnimator(const AnimatorControllerDef& def) {
    engine::Object& o = engine.CreateObject("Character");
    return o.AddComponent<Animator>(engine::AnimatorController::Create(def));
  }
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }

  // Must stand before the module, which is built from it and is destroyed first.
  engine::Engine engine;
  engine::AnimModule anim{engine};
};

// Idle -> Walking on the bool "Walk", Walking -> Running on the trigger "Run" (a fade of 4 steps),
// Running -> Idle on "Speed" < 0.1.
AnimatorControllerDef Locomotion() {
  AnimatorControllerDef def;
  // Speed starts at 1, so the way back from Running to Idle stays shut until a test lowers it.
  def.parameters = {{"Walk", AnimatorParameterType::Bool},
                    {"Run", AnimatorParameterType::Trigger},
                    {"Speed", AnimatorParameterType::Float, 1}};
  AnimatorLayerDef layer;
  // Running is half a second long, so its normalized time moves twice as fast as that of the
  // others: one step adds 0.0625 / 0.5 = 0.125.
  layer.states = {State("Idle"), State("Walking"), State("Running", 0.5f)};
  layer.transitions = {Transition("Idle", "Walking", "Walk"),
                       Transition("Walking", "Running", "Run", AnimatorConditionMode::If, 0, 4 * kDt),
                       Transition("Running", "Idle", "Speed", AnimatorConditionMode::Less, 0.1f)};
  def.layers.push_back(layer);
  return def;
}

using AnimatorStates = AnimatorFixture;

TEST_F(AnimatorStates, StartsInTheDefaultStateAndAdvancesItsTime) {
  AnimatorControllerDef def = Locomotion();
  // Without this line the first state in the list, Idle, would be the start.
  def.layers[0].defaultState = "Walking";
  Animator& a = MakeAnimator(def);
  EXPECT_EQ(a.currentStateName(), "Walking");
  Step(4);
  EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, 4 * kDt);
  EXPECT_FALSE(a.IsInTransition());
}

TEST_F(AnimatorStates, ConditionsChooseTheTransition) {
  Animator& a = MakeAnimator(Locomotion());
  // A frame with Walk still false shows that the character does not leave Idle unasked.
  Step();
  EXPECT_EQ(a.currentStateName(), "Idle");
  a.SetBool("Walk", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "Walking");
  // The step first takes the transition and then advances the new state, so one step of time is
  // already on it.
  EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, kDt) << "a transition of duration 0 starts the state from 0";
}

TEST_F(AnimatorStates, CrossFadeReportsProgressThenLandsInTheTarget) {
  Animator& a = MakeAnimator(Locomotion());
  a.Play("Walking");
  a.SetTrigger("Run");
  // The fade starts and advances in the same step, so one of its four steps is done: 0.25.
  Step();
  ASSERT_TRUE(a.IsInTransition());
  EXPECT_EQ(a.GetCurrentState().name, "Walking");
  EXPECT_EQ(a.GetNextState().name, "Running");
  EXPECT_FLOAT_EQ(a.transitionProgress(), 0.25f);
  // The target runs during the fade at its own length: 0.0625 / 0.5 = 0.125.
  EXPECT_FLOAT_EQ(a.GetNextState().normalizedTime, kDt / 0.5f);
  Step(3);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.currentStateName(), "Running");
  EXPECT_EQ(a.GetNextState().index, -1);
  // Four steps are 0.25 seconds, half of Running's length, so the value is 0.5. A restart on
  // landing would give less.
  EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, 4 * kDt / 0.5f)
      << "the target keeps the time it ran during the fade";
}

TEST_F(AnimatorStates, TriggerIsConsumedByTheTransitionItFires) {
  // Walking -> Idle on its own at the end of each pass; Idle -> Walking on the trigger. A
  // trigger left set would bring the character back to Walking after every pass.
  AnimatorControllerDef def;
  def.parameters = {{"Go", AnimatorParameterType::Trigger}};
  AnimatorLayerDef layer;
  layer.states = {State("Idle"), State("Walking", 0.2f)};
  layer.transitions = {Transition("Idle", "Walking", "Go")};
  AnimatorTransitionDef back;
  back.from = "Walking";
  back.to = "Idle";
  // With an exit time and no condition, this transition fires by time alone, once a whole pass has
  // been played.
  back.hasExitTime = true;
  back.exitTime = 1;
  back.duration = 0;
  layer.transitions.push_back(back);
  def.layers.push_back(layer);
  Animator& a = MakeAnimator(def);

  a.SetTrigger("Go");
  int entries = 0;
  std::string_view previous = a.currentStateName();
  // Forty steps are 2.5 seconds. A pass of 0.2 seconds is over after four steps, so a trigger that
  // stayed set would have time for several entries.
  for (int i = 0; i < 40; ++i) {
    Step();
    // Counts changes into Walking, not frames spent there, by comparing with the state of the
    // frame before.
    if (a.currentStateName() == "Walking" && previous != "Walking") ++entries;
    previous = a.currentStateName();
  }
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorStates, TriggerWaitsUntilATransitionCanUseIt) {
  Animator& a = MakeAnimator(Locomotion());
  a.SetTrigger("Run");  // only Walking leads to Running
  Step(3);
  EXPECT_EQ(a.currentStateName(), "Idle");
  a.SetBool("Walk", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "Walking");
  Step();
  // Walking stays the current state while the fade runs, so Running has to be looked for as the
  // next one.
  EXPECT_EQ(a.GetNextState().name, "Running");
}

TEST_F(AnimatorStates, AnyStateTransitionLeavesEveryStateButDoesNotRestartItsTarget) {
  AnimatorControllerDef def = Locomotion();
  def.parameters.push_back({"Falling", AnimatorParameterType::Bool});
  def.layers[0].states.push_back(State("Fall"));
  // The empty source makes this an any-state transition, which also covers Fall itself while
  // Falling stays true.
  def.layers[0].transitions.push_back(Transition("", "Fall", "Falling"));
  for (const char* from : {"Idle", "Walking", "Running"}) {
    Animator& a = MakeAnimator(def);
    a.Play(from);
    a.SetBool("Falling", true);
    Step(4);
    EXPECT_EQ(a.currentStateName(), "Fall") << from;
    // Entering Fall again on each step would hold the time at 0.0625; a single entry lets it reach
    // 0.25.
    EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, 4 * kDt) << "entered once, from " << from;
  }
}

TEST_F(AnimatorStates, ConditionModesCompareAsDeclared) {
  struct Case {
    AnimatorConditionMode mode;
    AnimatorParameterType type;
    float threshold;
    float value;
    bool fires;
  };
  // The rows for Greater and Less include a value equal to the threshold, which must not fire:
  // both comparisons are strict.
  const Case cases[] = {
      {AnimatorConditionMode::Greater, AnimatorParameterType::Float, 0.5f, 0.6f, true},
      {AnimatorConditionMode::Greater, AnimatorParameterType::Float, 0.5f, 0.5f, false},
      {AnimatorConditionMode::Less, AnimatorParameterType::Float, 0.5f, 0.4f, true},
      {AnimatorConditionMode::Less, AnimatorParameterType::Float, 0.5f, 0.5f, false},
      {AnimatorConditionMode::If, AnimatorParameterType::Bool, 0, 1, true},
      {AnimatorConditionMode::If, AnimatorParameterType::Bool, 0, 0, false},
      {AnimatorConditionMode::IfNot, AnimatorParameterType::Bool, 0, 0, true},
      {AnimatorConditionMode::IfNot, AnimatorParameterType::Bool, 0, 1, false},
  };
  for (const Case& c : cases) {
    AnimatorControllerDef def;
    // A float gets its value as the parameter's default, while a bool starts at 0 and is set
    // through SetBool below. The value is thus in place before the first step.
    def.parameters = {{"P", c.type, c.type == AnimatorParameterType::Float ? c.value : 0}};
    AnimatorLayerDef layer;
    layer.states = {State("A"), State("B")};
    layer.transitions = {Transition("A", "B", "P", c.mode, c.threshold)};
    def.layers.push_back(layer);
    Animator& a = MakeAnimator(def);
    if (c.type == AnimatorParameterType::Bool) a.SetBool("P", c.value != 0);
    // One step is enough, because the transition has no duration.
    Step();
    EXPECT_EQ(a.currentStateName() == "B", c.fires)
        << "mode " << static_cast<int>(c.mode) << " threshold " << c.threshold << " value " << c.value;
  }
}

TEST_F(AnimatorStates, ExitTimeHoldsTheTransitionBack) {
  AnimatorControllerDef def = Locomotion();
  def.layers[0].transitions[0].hasExitTime = true;
  def.layers[0].transitions[0].exitTime = 0.5f;
  Animator& a = MakeAnimator(def);
  a.SetBool("Walk", true);
  // The exit time is tested before a step moves the time. The eighth step still finds 7/16 =
  // 0.4375, and the ninth is the first to find 0.5.
  Step(8);  // normalized time 0.5 reached at the end of the 8th step
  EXPECT_EQ(a.currentStateName(), "Idle");
  Step();
  EXPECT_EQ(a.currentStateName(), "Walking");
}

TEST_F(AnimatorStates, PlaySwitchesAtOnceAndCancelsAFade) {
  Animator& a = MakeAnimator(Locomotion());
  a.Play("Walking");
  a.SetTrigger("Run");
  Step();
  ASSERT_TRUE(a.IsInTransition());
  // The layer -1 leaves the choice of layer to the animator, and the last argument is the
  // normalized time to start at, here the middle of Idle.
  EXPECT_TRUE(a.Play("Idle", -1, 0.5f));
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, 0.5f);
}

TEST_F(AnimatorStates, PlayOfAnUnknownStateChangesNothing) {
  Animator& a = MakeAnimator(Locomotion());
  a.Play("Walking");
  Step(2);
  // Noted after two steps, so that a failed Play that restarted the state would show as a drop to
  // 0.
  const float before = a.GetCurrentState().normalizedTime;
  EXPECT_FALSE(a.Play("Flying"));
  EXPECT_EQ(a.currentStateName(), "Walking");
  EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, before);
}

TEST_F(AnimatorStates, PlayPicksTheFirstLayerThatHasTheState) {
  AnimatorControllerDef def = Locomotion();
  AnimatorLayerDef upper;
  upper.name = "Upper";
  // Running exists in both layers and Wave only in this one, so the two calls below tell a search
  // by layer order from a fixed layer.
  upper.states = {State("Arms"), State("Wave"), State("Running")};
  def.layers.push_back(upper);
  Animator& a = MakeAnimator(def);

  EXPECT_TRUE(a.Play("Wave"));
  EXPECT_EQ(a.GetCurrentState(1).name, "Wave");
  EXPECT_EQ(a.GetCurrentState(0).name, "Idle");
  EXPECT_TRUE(a.Play("Running"));
  EXPECT_EQ(a.GetCurrentState(0).name, "Running");
  EXPECT_EQ(a.GetCurrentState(1).name, "Wave") << "the base layer had it first";
}

TEST_F(AnimatorStates, AStateThatDoesNotLoopStopsAtItsEnd) {
  AnimatorControllerDef def;
  AnimatorLayerDef layer;
  layer.states = {State("Once", 0.5f, false), State("Loop", 0.5f, true)};
  def.layers.push_back(layer);
  Animator& once = MakeAnimator(def);
  Animator& loop = MakeAnimator(def);
  loop.Play("Loop");
  Step(12);  // 0.75 s
  // 0.75 seconds over a length of 0.5 is 1.5 passes. The state that does not loop is held at 1,
  // while the looping one keeps counting past it.
  EXPECT_FLOAT_EQ(once.GetCurrentState().normalizedTime, 1.0f);
  EXPECT_FLOAT_EQ(loop.GetCurrentState().normalizedTime, 1.5f);
}

TEST_F(AnimatorStates, ADefWithBrokenNamesDropsOnlyTheBrokenTransitions) {
  engine::ScopedLogCapture log;
  AnimatorControllerDef def = Locomotion();
  // One transition names a missing state and the other a missing parameter, so each kind of broken
  // reference is covered.
  def.layers[0].transitions.push_back(Transition("Idle", "Nowhere", "Walk"));
  def.layers[0].transitions.push_back(Transition("Idle", "Running", "NoSuchParameter"));
  Animator& a = MakeAnimator(def);
  // The three transitions of Locomotion remain, and each dropped one leaves a line in the log.
  EXPECT_EQ(a.controller()->layers()[0].transitions.size(), 3u);
  EXPECT_EQ(log.lines().size(), 2u);
  a.SetBool("Walk", true);
  Step();
  EXPECT_EQ(a.currentStateName(), "Walking");
}

using AnimatorParameters = AnimatorFixture;

TEST_F(AnimatorParameters, DampedFloatConvergesWithoutOvershoot) {
  Animator& a = MakeAnimator(Locomotion());
  // The parameter's default is already 1, the target used below, so it is first set to 0 to give
  // the damping a distance to cover.
  a.SetFloat("Speed", 0);
  const float dt = 1.0f / 30.0f;
  float previous = 0;
  for (int frame = 1; frame <= 90; ++frame) {
    // The time comes from the caller, so no engine frame is needed between calls. Each call moves
    // the value one thirtieth of a second closer.
    a.SetFloat("Speed", 1, 0.25f, dt);
    const float v = a.GetFloat("Speed");
    ASSERT_GE(v, previous) << "frame " << frame;
    ASSERT_LE(v, 1.0f) << "frame " << frame;
    previous = v;
    // The third call is at 0.1 seconds, less than half the damping time; the fifteenth is at 0.5
    // seconds, twice that time. Together they bound the speed from both sides.
    if (frame == 3) {
      EXPECT_LT(v, 0.5f) << "damping must not jump to the target";
    }
    if (frame == 15) {
      EXPECT_GT(v, 0.85f) << "about 90% after twice the damping time";
    }
  }
  EXPECT_NEAR(a.GetFloat("Speed"), 1.0f, 1e-3f);
}

TEST_F(AnimatorParameters, DampedFloatKeepsItsMomentumWhenTheTargetChanges) {
  Animator& a = MakeAnimator(Locomotion());
  a.SetFloat("Speed", 0);
  // Five calls are 0.25 seconds, half the damping time, so the value is still rising when the
  // target turns back to 0.
  for (int i = 0; i < 5; ++i) a.SetFloat("Speed", 1, 0.5f, 0.05f);
  const float atTurn = a.GetFloat("Speed");
  a.SetFloat("Speed", 0, 0.5f, 0.05f);
  // The rate of change is kept from call to call. Damping worked out from the value and target
  // alone would turn down at once.
  EXPECT_GT(a.GetFloat("Speed"), atTurn) << "a spring keeps moving the old way for a moment";
}

TEST_F(AnimatorParameters, DampTimeZeroSetsAtOnceAndNoTimeChangesNothing) {
  Animator& a = MakeAnimator(Locomotion());
  a.SetFloat("Speed", 0.7f, 0, 0.05f);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.7f);
  // No time passes, so nothing moves even though the target is different. The value stays at 0.7.
  a.SetFloat("Speed", 0, 0.25f, 0);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.7f);
}

TEST_F(AnimatorParameters, UnknownOrMistypedParametersAreIgnoredAndLoggedOnce) {
  engine::ScopedLogCapture log;
  Animator& a = MakeAnimator(Locomotion());
  // Ten calls with a misspelt name, as from code that runs in every frame, must not fill the log.
  for (int i = 0; i < 10; ++i) a.SetFloat("Sped", 1, 0.1f, kDt);
  a.SetBool("Speed", true);  // a float used as a bool
  // Reading an unknown float gives 0, and Speed keeps its default of 1 despite the SetBool.
  EXPECT_EQ(a.GetFloat("Sped"), 0.0f);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.0f);
  // A single line stands for the whole test, not one for each call or each wrong name.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(AnimatorParameters, SetControllerRestoresDefaults) {
  Animator& a = MakeAnimator(Locomotion());
  a.SetFloat("Speed", 0.2f);
  a.Play("Running");
  // The new controller has the same definition as the old one, so the values below can come only
  // from a reset and not from different defaults.
  a.SetController(engine::AnimatorController::Create(Locomotion()));
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.0f);
  EXPECT_EQ(a.currentStateName(), "Idle");
}

// Root motion: a state that walks forward 2 units/s, scaled by "Speed", turning 90 deg/s.
AnimatorControllerDef Striding() {
  AnimatorControllerDef def;
  def.parameters = {{"Speed", AnimatorParameterType::Float, 1}};
  AnimatorLayerDef layer;
  AnimatorStateDef stride = State("Stride");
  stride.rootVelocity = {0, 0, 2};
  // The parameter multiplies the velocity, so at its default of 1 the stride keeps the full 2
  // units a second.
  stride.rootVelocityParameter = "Speed";
  AnimatorStateDef turn = State("Turn");
  turn.rootTurnSpeed = 90;
  layer.states = {State("Stand"), stride, turn};
  def.layers.push_back(layer);
  return def;
}

// Every layer keeps its own state and time, and a new controller brings its own layers.
TEST_F(AnimatorStates, EachLayerAdvancesOnItsOwnAndANewControllerBringsItsLayers) {
  auto layered = [](int count) {
    AnimatorControllerDef def;
    for (int i = 0; i < count; ++i) {
      AnimatorLayerDef layer;
      // Each layer's Move has its own length: 0.5, 1 and 1.5 seconds. Four steps give 0.5, 0.25
      // and about 0.17, so layers that shared one clock would be caught.
      layer.states = {State("Rest"), State("Move", 0.5f * static_cast<float>(i + 1))};
      def.layers.push_back(layer);
    }
    return engine::AnimatorController::Create(def);
  };
  Animator& a = MakeAnimator(Locomotion());
  // The count shrinks and then grows on the same animator, so a layer left over from an earlier
  // controller would show up with an old state or time.
  for (const int count : {3, 1, 2}) {
    a.SetController(layered(count));
    ASSERT_EQ(a.layerCount(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(a.GetCurrentState(i).name, "Rest") << count << " layers, layer " << i << " starts anew";
      EXPECT_FLOAT_EQ(a.GetCurrentState(i).normalizedTime, 0.0f) << count << " layers, layer " << i;
      EXPECT_TRUE(a.Play("Move", i));
    }
    Step(4);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(a.GetCurrentState(i).name, "Move") << count << " layers, layer " << i;
      EXPECT_FLOAT_EQ(a.GetCurrentState(i).normalizedTime, 4 * kDt / (0.5f * static_cast<float>(i + 1)))
          << count << " layers, layer " << i;
    }
    // Asking for the layer after the last gives a state with index -1 rather than one from a
    // former controller.
    EXPECT_EQ(a.GetCurrentState(count).index, -1) << "no layer past the last";
  }
}

using AnimatorRootMotion = AnimatorFixture;

TEST_F(AnimatorRootMotion, MovesTheObjectAlongItsFacingScaledByTheParameter) {
  Animator& a = MakeAnimator(Striding());
  a.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
  a.Play("Stride");
  a.SetFloat("Speed", 0.5f);
  Step(16);  // 1 s
  // 2 units a second times 0.5 for one second is 1 unit. It falls on x because the character faces
  // that way, which shows that the velocity is relative to the facing.
  EXPECT_NEAR(a.rootPosition().x, 1.0f, 1e-3f);
  EXPECT_NEAR(a.rootPosition().z, 0.0f, 1e-3f);
}

TEST_F(AnimatorRootMotion, TurnsAboutUp) {
  Animator& a = MakeAnimator(Striding());
  a.Play("Turn");
  Step(8);  // 0.5 s
  // 90 degrees a second for half a second is 45. The angle between the two rotations is compared,
  // so the tolerance is in degrees.
  EXPECT_NEAR(engine::Quaternion::Angle(a.rootRotation(), engine::Quaternion::Euler(0, 45, 0)), 0.0f, 0.1f);
}

TEST_F(AnimatorRootMotion, SwitchedOffItIsReportedButNotApplied) {
  Animator& a = MakeAnimator(Striding());
  a.applyRootMotion = false;
  a.Play("Stride");
  Step(16);
  EXPECT_EQ(a.rootPosition(), engine::Vector3::zero());
  // The delta is that of the last frame alone, 2 / 16 = 0.125, not the sum of the sixteen steps.
  EXPECT_NEAR(a.deltaPosition().z, 2 * kDt, 1e-5f);
}

// Who steps the animator: the module when it is added, else the animator's own Update. Either
// way exactly once a frame.
TEST(AnimModuleStepping, AnAnimatorAdvancesOnceAFrameWithOrWithoutTheModule) {
  for (const bool withModule : {true, false}) {
    engine::Log::SetStderr(false);
    engine::Engine eng;
    // Built in both cases, so the only difference between them is whether it is added to the
    // engine.
    engine::AnimModule module{eng};
    if (withModule) eng.AddModule(module);
    Animator& a = eng.CreateObject("C").AddComponent<Animator>(engine::AnimatorController::Create(Locomotion()));
    for (int i = 0; i < 4; ++i) eng.Frame(kDt);
    // If both the module and the component advanced it, the time would be 0.5 instead of 0.25.
    EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, 4 * kDt) << "module " << withModule;
    engine::Log::SetStderr(true);
  }
}

TEST_F(AnimatorStates, TimeScaleStopsNormalAnimatorsButNotUnscaledOnes) {
  Animator& scaled = MakeAnimator(Locomotion());
  Animator& unscaled = MakeAnimator(Locomotion());
  unscaled.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  engine::Time::SetTimeScale(0);
  Step(4);
  // The scale is global, so it is put back before the checks and does not carry over into other
  // tests.
  engine::Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(scaled.GetCurrentState().normalizedTime, 0.0f);
  EXPECT_FLOAT_EQ(unscaled.GetCurrentState().normalizedTime, 4 * kDt);
}

TEST_F(AnimatorStates, ADisabledAnimatorHoldsStill) {
  Animator& a = MakeAnimator(Locomotion());
  // Switched off before the first frame, so any time at all on the state would mean that a
  // disabled component was still advanced.
  a.SetEnabled(false);
  Step(4);
  EXPECT_FLOAT_EQ(a.GetCurrentState().normalizedTime, 0.0f);
}

}  // namespace
