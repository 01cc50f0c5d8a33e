/*
 * Drives one character's animation player through an engine without a window and checks its
 * current and next animation, its time and its fade after a known number of frames. The fixture
 * registers the animation module, and Step runs whole engine frames, so time moves only when a
 * test steps. Requests such as PlayAnimation, Pause and CrossFade are made between frames and show
 * their effect on time in the next one.
 */
#include "engine/anim/animation_instance.h"

#include <gtest/gtest.h>

#include "engine/anim/anim_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using engine::AnimationInstance;

namespace {

// A sixteenth is exact in binary, so sums of steps carry no rounding error.
constexpr float kDt = 1.0f / 16;

class AnimationInstanceFixture : public ::testing::Test {
 protected:
  AnimationInstanceFixture() {
    engine::Log::SetStderr(false);
    engine.AddModule(anim);
  }
  ~AnimationInstanceFixture() override { engine::Log::SetStderr(true); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(kDt);
  }

  // Declared first because the two members below are built from it; they are also destroyed before
  // it.
  engine::Engine engine;
  engine::AnimModule anim{engine};
  AnimationInstance& character = engine.CreateObject("Dude").AddComponent<AnimationInstance>();
};

using AnimationInstancePlayback = AnimationInstanceFixture;

TEST_F(AnimationInstancePlayback, IsPausedUntilSomethingPlays) {
  EXPECT_TRUE(character.IsPaused());
  EXPECT_EQ(character.currentAnimation(), -1);
  character.Resume();
  EXPECT_TRUE(character.IsPaused()) << "nothing to resume";
  character.PlayAnimation(1);
  EXPECT_FALSE(character.IsPaused());
  Step(4);
  EXPECT_EQ(character.currentAnimation(), 1);
  EXPECT_FLOAT_EQ(character.currentTime(), 4 * kDt);
}

TEST_F(AnimationInstancePlayback, PauseHoldsTimeAndResumeGoesOn) {
  character.PlayAnimation(0);
  Step(2);
  character.Pause();
  Step(3);
  EXPECT_FLOAT_EQ(character.currentTime(), 2 * kDt);
  character.Resume();
  Step();
  EXPECT_FLOAT_EQ(character.currentTime(), 3 * kDt);
}

TEST_F(AnimationInstancePlayback, CrossFadeRunsThenLandsInTheTarget) {
  character.PlayAnimation(0);
  Step();
  // The fade lasts four steps, so one step brings it to 1/4 and three more complete it.
  character.CrossFade(1, 4 * kDt);
  Step();
  EXPECT_EQ(character.currentAnimation(), 0);
  EXPECT_EQ(character.nextAnimation(), 1);
  EXPECT_FLOAT_EQ(character.crossFadeProgress(), 0.25f);
  Step(3);
  EXPECT_EQ(character.currentAnimation(), 1);
  EXPECT_EQ(character.nextAnimation(), -1);
  // The target has run since the fade began, so it lands with four steps of time, not zero.
  EXPECT_FLOAT_EQ(character.currentTime(), 4 * kDt);
}

TEST_F(AnimationInstancePlayback, CrossFadeFromAPausedStartPlaysAtOnce) {
  // A freshly placed character has nothing to fade from.
  character.CrossFade(0, 0.2f);
  EXPECT_FALSE(character.IsPaused());
  EXPECT_EQ(character.currentAnimation(), 0);
  EXPECT_EQ(character.nextAnimation(), -1);
}

TEST_F(AnimationInstancePlayback, ANegativeIndexIsIgnored) {
  engine::ScopedLogCapture log;
  character.PlayAnimation(2);
  character.PlayAnimation(-1);
  character.CrossFade(-3, 0.2f);
  EXPECT_EQ(character.currentAnimation(), 2);
  EXPECT_EQ(character.nextAnimation(), -1);
  // One line for each of the two refused calls.
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
