/*
 * Runs particle systems inside a real engine, frame by frame, and checks their particle count,
 * ages, colours and play state. The fixture owns an engine with the animation module added. Each
 * test fills a definition, builds an object with a system on it, calls Play and then steps whole
 * frames. Play emits its burst at once, while ageing, movement, timed emission and death need
 * frames. Frame time, burst length and lifetime are chosen so that events land on exact frame
 * counts. Time scale is shared engine state, so tests that change it rely on it being put back.
 */
#include "engine/anim/particle_system.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/anim_module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

using engine::Color;
using engine::ParticleSystem;
using engine::ParticleSystemDef;
using engine::Vector3;

namespace {

// A power of two, so sums of steps are exact in binary floating point: 4 steps are exactly 0.25 s
// and 8 are exactly 0.5 s. With a step such as 1/60, the checks that sit right on a lifetime or
// cycle end could fall a frame early or late.
constexpr float kDt = 1.0f / 16;

// With the defaults, the cycle ends after 4 frames and the particles die after 8, so a system
// stops emitting while its burst is still alive. Fields not set here keep the defaults of
// ParticleSystemDef.
ParticleSystemDef Burst(int count = 8, float lifetime = 0.5f) {
  ParticleSystemDef d;
  d.maxParticles = 32;
  d.burstCount = count;
  d.startLifetime = lifetime;
  d.duration = 0.25f;
  return d;
}

// The engine is declared before the module because the module is constructed from it. Members are
// destroyed in reverse, so the module goes first; swapping the two declarations would break both
// orders.
class ParticleFixture : public ::testing::Test {
 protected:
  ParticleFixture() {
    engine::Log::SetStderr(false);
    engine.AddModule(anim);
  }
  // Runs before the engine member is destroyed, and also when a failed ASSERT leaves a test early
  // with the time scale still at 0.
  ~ParticleFixture() override {
    engine::Time::SetTimeScale(1);
    engine::Log::SetStderr(true);
  }

  // The object belongs to the engine, so the returned reference is good only until that object is
  // destroyed. A null parent makes a root object.
  ParticleSystem& Make(const ParticleSystemDef& def, engine::Object* parent = nullptr, std::string name = "Fx") {
    engine::Object& o = engine.CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
    return o.AddComponent<ParticleSystem>(def);
  }
  // Runs full engine frames instead of stepping a system directly, so time scale and module
  // registration take part in the result.
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }

  engine::Engine engine;
  engine::AnimModule anim{engine};
};

using ParticleSystemBurst = ParticleFixture;

TEST_F(ParticleSystemBurst, PlayEmitsTheBurstAtTheObjectInTheStartColour) {
  ParticleSystemDef def = Burst(8);
  def.shapeRadius = 0.5f;
  def.startColor = {1, 0, 0, 1};
  ParticleSystem& ps = Make(def);
  // Moved after the system was built but before Play, so the burst has to use the position at the
  // moment of Play.
  ps.transform().SetPosition({10, 0, -4});
  EXPECT_FALSE(ps.isPlaying());

  // No frame is run before the checks below: the burst must be there when Play returns, with every
  // age still 0.
  ps.Play();
  EXPECT_TRUE(ps.isPlaying());
  ASSERT_EQ(ps.particleCount(), 8);
  for (const engine::Particle& p : ps.particles()) {
    EXPECT_LE(Vector3::Distance(p.position, {10, 0, -4}), 0.5f + 1e-4f);
    EXPECT_NEAR(p.velocity.magnitude(), def.startSpeed, 1e-3f);
    EXPECT_EQ(p.color, Color(1, 0, 0, 1));
    EXPECT_EQ(p.age, 0.0f);
  }
}

TEST_F(ParticleSystemBurst, ParticlesMoveAgeAndDieThenTheSystemStops) {
  ParticleSystemDef def = Burst(8, 0.5f);
  // No spread and no start speed, so gravity is the only cause of the motion measured below: after
  // 0.25 s the vertical speed is about -2.45.
  def.shapeRadius = 0;
  def.startSpeed = 0;
  def.gravityModifier = 1;
  ParticleSystem& ps = Make(def);
  ps.Play();
  Step(4);  // 0.25 s
  ASSERT_EQ(ps.particleCount(), 8);
  for (const engine::Particle& p : ps.particles()) {
    EXPECT_FLOAT_EQ(p.age, 0.25f);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.25f, 1e-4f);
    EXPECT_LT(p.position.y, 0.0f);
  }
  Step(4);  // 0.5 s: the lifetime is up
  // The age is now exactly 0.5, equal to the lifetime, so a particle dies on reaching its
  // lifetime, not on passing it. The 0.25 s cycle is long over, so losing the last particle also
  // ends playing.
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemBurst, ASecondPlayAddsABurstAndEarlierParticlesKeepTheirColour) {
  ParticleSystem& ps = Make(Burst(8));
  // Settings are edited on the live system, and a particle takes its colour when it is emitted.
  // The later change to blue therefore must not repaint the first burst.
  ps.settings.startColor = {1, 0, 0, 1};
  ps.Play();
  Step();
  ps.settings.startColor = {0, 0, 1, 1};
  ps.Play();
  // One frame of age is far below the 0.5 s lifetime and 16 is below the cap of 32, so both bursts
  // are present in full.
  ASSERT_EQ(ps.particleCount(), 16);
  int red = 0, blue = 0;
  for (const engine::Particle& p : ps.particles()) {
    if (p.color == Color(1, 0, 0, 1)) ++red;
    if (p.color == Color(0, 0, 1, 1)) ++blue;
  }
  EXPECT_EQ(red, 8);
  EXPECT_EQ(blue, 8);
}

TEST_F(ParticleSystemBurst, TheBufferIsCappedAndNeverReallocates) {
  // The first Play gives 20 particles and the second asks for 20 more, of which only 10 fit under
  // the cap of 30. The rate adds pressure at 40 / 16 = 2.5 particles a frame.
  ParticleSystemDef def = Burst(20);
  def.maxParticles = 30;
  def.rateOverTime = 40;
  ParticleSystem& ps = Make(def);
  ps.Play();
  // Taken while the buffer is only partly full, so growth up to the cap would show as a changed
  // address.
  const engine::Particle* storage = ps.particles().data();
  for (int i = 0; i < 3; ++i) {
    ps.Play();
    Step();
    EXPECT_LE(ps.particleCount(), 30);
    EXPECT_EQ(ps.particles().data(), storage);
  }
  // Three frames are 0.1875 s, less than the lifetime, so nothing has died and the buffer stays
  // full.
  EXPECT_EQ(ps.particleCount(), 30);
}

TEST_F(ParticleSystemBurst, RateOverTimeEmitsDuringTheCycleOnly) {
  // No burst and a 10 s lifetime, so the count is exactly what the rate emitted: 16 per second for
  // 0.5 s gives 8.
  ParticleSystemDef def = Burst(0, 10);
  def.rateOverTime = 16;
  def.duration = 0.5f;
  ParticleSystem& ps = Make(def);
  ps.Play();
  Step(16);  // 1 s: emission ran for the 0.5 s cycle
  EXPECT_EQ(ps.particleCount(), 8);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying()) << "still playing while particles live";
}

TEST_F(ParticleSystemBurst, ALoopingSystemBurstsEveryCycle) {
  ParticleSystemDef def = Burst(4, 10);
  def.looping = true;
  def.duration = 0.25f;
  ParticleSystem& ps = Make(def);
  ps.Play();
  // Eight frames are 0.5 s, so bursts fall at 0, 0.25 and 0.5 s: 3 x 4 = 12. The last one starts
  // on the eighth frame itself.
  Step(8);  // two more cycles began
  EXPECT_EQ(ps.particleCount(), 12);
  EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleSystemBurst, StopLetsParticlesPlayOutAndClearRemovesThem) {
  ParticleSystemDef def = Burst(4, 0.5f);
  def.looping = true;
  ParticleSystem& ps = Make(def);
  ps.Play();
  ps.Stop();
  // Reaches 0.25 s, where a looping system would burst again and hold 8. The particles are only
  // halfway through their lifetime, so 4 remain.
  Step(4);
  EXPECT_EQ(ps.particleCount(), 4) << "no new cycle after Stop";
  EXPECT_TRUE(ps.isPlaying());
  // Emission has already stopped, so removing the particles ends playing immediately, without
  // waiting for a frame.
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemBurst, DeactivatingTheObjectClearsAndPlayOnAnInactiveSystemDoesNothing) {
  ParticleSystem& ps = Make(Burst(4));
  ps.Play();
  // The particles are gone as soon as the object is inactive; no frame is needed.
  ps.gameObject().SetActive(false);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemBurst, PlayOnAwakePlaysWhenTheObjectBecomesActive) {
  ParticleSystemDef def = Burst(4);
  def.playOnAwake = true;
  ParticleSystem& ps = Make(def);
  // Neither Play nor a frame has run: adding the component to an active object is enough to
  // trigger the burst.
  EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(ParticleSystemBurst, BurstsLeaveTheGameRandomSequenceAlone) {
  // Records the first draw after seeding, then seeds the same way again before Play. A draw taken
  // from the game sequence by the burst or the two frames would shift the later value away from
  // the expected one.
  engine::Random::InitState(5);
  const int expected = engine::Random::Range(0, 1 << 30);
  ParticleSystem& ps = Make(Burst(16));
  engine::Random::InitState(5);
  ps.Play();
  Step(2);
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), expected);
}

using ParticleSystemTime = ParticleFixture;

TEST_F(ParticleSystemTime, AtTimeScaleZeroOnlyUnscaledSystemsRun) {
  // The unscaled pass ages 2 frames, then 8 more, 0.625 s in total, so its particles outlive
  // nothing past 0.5 s and it stops. The scaled pass stays at age 0 and goes on playing.
  for (const bool unscaled : {true, false}) {
    ParticleSystemDef def = Burst(4, 0.5f);
    def.useUnscaledTime = unscaled;
    ParticleSystem& ps = Make(def);
    ps.Play();
    engine::Time::SetTimeScale(0);
    Step(2);
    ASSERT_EQ(ps.particleCount(), 4);
    EXPECT_FLOAT_EQ(ps.particles()[0].age, unscaled ? 2 * kDt : 0.0f) << "unscaled " << unscaled;
    Step(8);
    EXPECT_EQ(ps.isPlaying(), !unscaled) << "unscaled " << unscaled;
    engine::Time::SetTimeScale(1);
  }
}

TEST_F(ParticleSystemTime, UnscaledTimeCanBeSwitchedOnMidBurst) {
  ParticleSystem& ps = Make(Burst(4, 0.5f));
  ps.Play();
  engine::Time::SetTimeScale(0);
  Step(2);
  // The flag is read from the live settings as frames run. The first two frames add nothing and
  // the next two add 1/16 s each, giving 0.125 s.
  ps.settings.useUnscaledTime = true;
  Step(2);
  ASSERT_EQ(ps.particleCount(), 4);
  EXPECT_FLOAT_EQ(ps.particles()[0].age, 2 * kDt);
}

TEST_F(ParticleSystemTime, WithoutTheModuleASystemStepsItselfOnce) {
  // Taken out before the system is made, so the system has to get its steps without the module. An
  // age of 3 frames also shows that it is not stepped twice a frame.
  engine.RemoveModule(anim);
  ParticleSystem& ps = Make(Burst(4));
  ps.Play();
  Step(3);
  ASSERT_EQ(ps.particleCount(), 4);
  EXPECT_FLOAT_EQ(ps.particles()[0].age, 3 * kDt);
}

using ParticleSystemChildren = ParticleFixture;

TEST_F(ParticleSystemChildren, PlayWithChildrenPlaysTheWholeActiveTree) {
  // Each system has a different burst size, so a count tells which system played, and a second
  // burst would show too.
  ParticleSystem& root = Make(Burst(2), nullptr, "Root");
  ParticleSystem& child = Make(Burst(3), &root.gameObject(), "Child");
  ParticleSystem& grandchild = Make(Burst(4), &child.gameObject(), "Grandchild");
  engine::Object& plain = engine.CreateObject("Plain", &root.transform());
  ParticleSystem& underPlain = Make(Burst(5), &plain, "UnderPlain");
  ParticleSystem& inactive = Make(Burst(6), &root.gameObject(), "Inactive");
  inactive.gameObject().SetActive(false);
  ParticleSystem& outside = Make(Burst(7), nullptr, "Outside");

  // Called without an argument, Play includes the children.
  root.Play();
  EXPECT_EQ(root.particleCount(), 2);
  EXPECT_EQ(child.particleCount(), 3);
  EXPECT_EQ(grandchild.particleCount(), 4);
  EXPECT_EQ(underPlain.particleCount(), 5) << "an object without a system does not cut the tree";
  EXPECT_FALSE(inactive.isPlaying());
  EXPECT_FALSE(outside.isPlaying());
}

TEST_F(ParticleSystemChildren, PlayWithoutChildrenPlaysOnlyItself) {
  ParticleSystem& root = Make(Burst(2), nullptr, "Root");
  ParticleSystem& child = Make(Burst(3), &root.gameObject(), "Child");
  root.Play(false);
  EXPECT_TRUE(root.isPlaying());
  EXPECT_FALSE(child.isPlaying());
  // Had the child also played its parent, the root would hold 4 particles instead of 2.
  child.Play(true);
  EXPECT_EQ(root.particleCount(), 2) << "children never play their parent";
}

TEST_F(ParticleSystemChildren, StopWithChildrenStopsTheTree) {
  // Looping with long-lived particles, so emission can end only through Stop, not because a cycle
  // ran out.
  ParticleSystemDef looping = Burst(2, 10);
  looping.looping = true;
  ParticleSystem& root = Make(looping, nullptr, "Root");
  ParticleSystem& child = Make(looping, &root.gameObject(), "Child");
  root.Play();
  root.Stop();
  EXPECT_FALSE(root.isEmitting());
  EXPECT_FALSE(child.isEmitting());
}

}  // namespace

using ParticleSystemStepping = ParticleFixture;

TEST_F(ParticleSystemStepping, EachPlayingSystemStepsOnceAFrameHoweverOftenItRestarts) {
  // Cleared and played again, or played twice, within one frame: still one step per frame.
  ParticleSystem& once = Make(Burst(4, 10));
  ParticleSystem& restarted = Make(Burst(4, 10));
  ParticleSystem& twice = Make(Burst(4, 10));
  once.Play();
  restarted.Play();
  twice.Play();
  Step();
  // Drops the particles that are already one frame old, so the first particle afterwards comes
  // from the new burst and sees only 2 frames.
  restarted.Clear();
  restarted.Play();
  twice.Play();
  Step(2);
  EXPECT_FLOAT_EQ(once.particles()[0].age, 3 * kDt);
  EXPECT_FLOAT_EQ(restarted.particles()[0].age, 2 * kDt);
  // The second Play restarts the cycle clock although the earlier particles live on, so time reads
  // 2 frames, not 3.
  EXPECT_FLOAT_EQ(twice.time(), 2 * kDt);
}

TEST_F(ParticleSystemStepping, ASystemThatStoppedPlaysAgainAndOneDestroyedMidBurstIsLeftOut) {
  ParticleSystem& ps = Make(Burst(4, 0.25f));
  ParticleSystem& doomed = Make(Burst(4, 10));
  ps.Play();
  doomed.Play();
  // Long enough for the first system to finish its 0.25 s lifetime and stop, while the second is
  // still mid-burst when it is destroyed. Its reference must not be used after that.
  Step(8);
  EXPECT_FALSE(ps.isPlaying());
  engine.Destroy(doomed.gameObject());
  ps.Play();
  Step();
  ASSERT_EQ(ps.particleCount(), 4);
  // Exactly one step shows that the stopped system was picked up again, and only once.
  EXPECT_FLOAT_EQ(ps.particles()[0].age, kDt);
  // Deactivated mid-burst, then active and played again: stepped from the new burst on.
  ps.gameObject().SetActive(false);
  // A frame passes while the object is inactive, and it must not count towards the age checked at
  // the end.
  Step();
  ps.gameObject().SetActive(true);
  ps.Play();
  Step(2);
  ASSERT_EQ(ps.particleCount(), 4);
  EXPECT_FLOAT_EQ(ps.particles()[0].age, 2 * kDt);
}
