// The wandering sample character, in both modes of the instancing switch.
#include "game/samples/random_characters.h"

#include <cmath>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animation_instancing_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/quaternion.h"
#include "engine/core/transform.h"
#include "support/test_world.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

class Wanderer : public TestWorld, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override { engine::AnimationInstancingManager::UseInstancing(false); }

  /// A character at `at` facing +z, with the player of the current mode (or neither).
  RandomCharacters& Character(Vector3 at, bool withPlayer = true) {
    engine::Object& o = engine.CreateObject("Dude");
    o.transform().SetPosition(at);
    if (withPlayer) {
      if (engine::AnimationInstancingManager::IsInstancing()) o.AddComponent<engine::AnimationInstance>();
      else o.AddComponent<engine::Animator>(RandomCharacters::LocomotionController());
    }
    return o.AddComponent<RandomCharacters>();
  }
  static float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

// Its first goal is the origin: from 20 m away it gets there and then draws the next, in either mode.
TEST_P(Wanderer, ReachesItsGoalAndThenDrawsAnotherInsideTheRange) {
  engine::AnimationInstancingManager::UseInstancing(GetParam());
  RandomCharacters& c = Character({20, 0, 0});
  c.AvatarRange = 12;
  int frames = 0;
  while (c.targetPosition() == Vector3{} && frames < 30 * 30) {
    Step();
    ++frames;
  }
  ASSERT_NE(c.targetPosition(), Vector3{}) << "never reached the origin";
  // 15 m to cover at no more than 4 m/s: walked there, not jumped.
  EXPECT_GT(frames, 15 * 30 / 4);
  EXPECT_LE(Flat(c.transform().position(), {}), 5.5f);
  const Vector3 next = c.targetPosition();
  EXPECT_EQ(next.y, 0);
  EXPECT_LE(std::fabs(next.x), 12.0f);
  EXPECT_LE(std::fabs(next.z), 12.0f);
  // And it goes on to reach that one too (a goal within 5 m counts as reached at once).
  const Vector3 before = c.targetPosition();
  for (int i = 0; i < 30 * 30 && c.targetPosition() == before; ++i) Step();
  EXPECT_NE(c.targetPosition(), before);
}

// Without the player of its mode it cannot play: instanced it disappears, animated it stands.
TEST_P(Wanderer, WithoutItsPlayerItDisappearsOnlyWhenInstanced) {
  engine::AnimationInstancingManager::UseInstancing(GetParam());
  RandomCharacters& c = Character({20, 0, 0}, false);
  Step(10);
  EXPECT_EQ(c.gameObject().activeSelf(), !GetParam());
  EXPECT_EQ(c.transform().position(), (Vector3{20, 0, 0})) << "nothing moves it";
}

// The switch is read once at start: characters of both modes can share a scene.
TEST_P(Wanderer, KeepsTheModeItStartedInWhenTheSwitchChangesLater) {
  engine::AnimationInstancingManager::UseInstancing(GetParam());
  RandomCharacters& c = Character({20, 0, 0});
  Step();
  engine::AnimationInstancingManager::UseInstancing(!GetParam());
  StepSeconds(3);
  EXPECT_EQ(c.isInstanced(), GetParam());
  EXPECT_TRUE(c.gameObject().activeSelf());
  EXPECT_LT(Flat(c.transform().position(), {}), 19.0f) << "still moving by its own mode";
}

INSTANTIATE_TEST_SUITE_P(BothModes, Wanderer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Instanced" : "Animated"; });

class InstancedWanderer : public Wanderer {};

TEST_F(InstancedWanderer, AtItsGoalItPicksAClipAndAGoalInOneFrameThenTurnsAtMostEightDegreesAFrame) {
  engine::AnimationInstancingManager::UseInstancing(true);
  for (int trial = 0; trial < 6; ++trial) {
    RandomCharacters& c = Character({1, 0, 1});  // within 5 m of its first goal, the origin
    auto& player = *c.gameObject().GetComponent<engine::AnimationInstance>();
    Step();
    ASSERT_NE(c.targetPosition(), Vector3{}) << "a new goal in the first frame";
    const int clip = player.currentAnimation() >= 0 ? player.currentAnimation() : player.nextAnimation();
    EXPECT_TRUE(clip == RandomCharacters::kWanderClips[0] || clip == RandomCharacters::kWanderClips[1]) << clip;
    EXPECT_FALSE(player.IsPaused());
    // Far goals only: one within 5 m of where it stands would be redrawn at once.
    if (Flat(c.transform().position(), c.targetPosition()) < 8) continue;
    Quaternion last = c.transform().rotation();
    bool facing = false;
    for (int i = 0; i < 25 && !facing; ++i) {
      const float before =
          Quaternion::Angle(last, Quaternion::LookRotation(c.targetPosition() - c.transform().position()));
      Step();
      const Quaternion now = c.transform().rotation();
      EXPECT_LE(Quaternion::Angle(last, now), 8.01f);
      if (before > 8.5f) {
        EXPECT_NEAR(Quaternion::Angle(last, now), 8.0f, 0.05f) << "a full step while far off";
      }
      last = now;
      facing = Quaternion::Angle(last, Quaternion::LookRotation(c.targetPosition() - c.transform().position())) < 8.5f;
    }
    EXPECT_TRUE(facing) << "it has turned to its goal within 25 frames (200 degrees)";
  }
}

class AnimatedWanderer : public Wanderer {};

TEST_F(AnimatedWanderer, DrawsANewGoalOnlyOncePracticallyStoppedAndJumpsOrDivesNowAndThen) {
  RandomCharacters& c = Character({15, 0, -10});
  auto& animator = *c.gameObject().GetComponent<engine::Animator>();
  int goals = 0, jumps = 0, dives = 0, frames = 0;
  bool moved = false;
  Vector3 goal = c.targetPosition();
  for (; frames < 60 * 30 && goals < 3; ++frames) {
    Step();
    jumps += animator.GetBool("Jump");
    dives += animator.GetBool("Dive");
    moved = moved || animator.GetFloat("Speed") > 0.9f;
    if (c.targetPosition() != goal) {
      EXPECT_LT(animator.GetFloat("Speed"), 0.01f) << "goal " << goals;
      EXPECT_LE(Flat(animator.rootPosition(), goal), 5.0f);
      goal = c.targetPosition();
      ++goals;
    }
  }
  EXPECT_EQ(goals, 3) << "three goals reached by root motion in " << frames << " frames";
  EXPECT_TRUE(moved);
  // Each is set on about one frame in fifty.
  EXPECT_GT(jumps, frames / 200);
  EXPECT_LT(jumps, frames / 15);
  EXPECT_GT(dives, frames / 200);
  EXPECT_LT(dives, frames / 15);
}

TEST_F(AnimatedWanderer, AJumpPlaysItsActionAndRunsOnAfterIt) {
  RandomCharacters& c = Character({20, 0, 0});
  auto& animator = *c.gameObject().GetComponent<engine::Animator>();
  bool jumped = false, ranAfter = false;
  for (int i = 0; i < 60 * 30 && !ranAfter; ++i) {
    Step();
    if (animator.currentStateName() == "Jump" || animator.GetNextState().name == "Jump") jumped = true;
    else if (jumped && animator.currentStateName() == "Running") ranAfter = true;
  }
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(ranAfter);
}

}  // namespace
