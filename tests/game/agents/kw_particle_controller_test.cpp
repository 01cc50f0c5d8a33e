/*
 * Plays the joining burst on a person and checks its colour, place and timing across three
 * particle systems. PlayParticle tints the systems it has, sets them to unscaled time and starts
 * the main one, which carries along the systems that belong to it. Time scale is global, so the
 * fixture puts it back to 1 after each test.
 */
#include "game/agents/kw_particle_controller.h"

#include <gtest/gtest.h>

#include "engine/anim/anim_module.h"
#include "engine/anim/particle_system.h"
#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

using engine::Color;
using engine::ParticleSystem;

namespace {

constexpr float kFrame = 1.0f / 30;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class ParticleControllerFixture : public ::testing::Test {
 protected:
  ParticleControllerFixture() {
    engine::Log::SetStderr(false);
    engine.AddModule(anim);
  }
  ~ParticleControllerFixture() override {
    engine::Time::SetTimeScale(1);
    engine::Log::SetStderr(true);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }
  static int CountColour(const ParticleSystem& ps, Color c) {
    int n = 0;
    for (const engine::Particle& p : ps.particles()) n += p.color == c;
    return n;
  }

  engine::Engine engine;
  engine::AnimModule anim{engine};
  // Member order matters: the person needs the engine and the burst needs the person. These
  // initialisers run before the constructor body, so both exist before the module is added.
  engine::Object& person = engine.CreateObject("Follower 1");
  Kw_ParticleController& burst = Kw_ParticleController::AddJoiningBurst(person);
};

using ParticleController = ParticleControllerFixture;

TEST_F(ParticleController, PlaysTheWholeBurstInTheGroupColourOnUnscaledTime) {
  burst.PlayParticle(kRed);
  for (ParticleSystem* ps : {burst.particle.Get(), burst.ember.Get(), burst.smoke.Get()}) {
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isPlaying()) << ps->name();
    EXPECT_TRUE(ps->settings.useUnscaledTime) << ps->name();
    EXPECT_GT(ps->particleCount(), 0) << ps->name();
    EXPECT_EQ(CountColour(*ps, kRed), ps->particleCount()) << ps->name();
  }
}

TEST_F(ParticleController, TheBurstStartsWhereThePersonStands) {
  // Moved after the burst was built, so the burst has to follow the person; particles are expected
  // within 1 unit of a point one unit above it.
  person.transform().SetPosition({5, 0, -3});
  burst.PlayParticle(kRed);
  for (const engine::Particle& p : burst.particle->particles())
    EXPECT_LT(engine::Vector3::Distance(p.position, {5, 1, -3}), 1.0f);
}

TEST_F(ParticleController, TheBurstPlaysOutWhenTheGameIsPaused) {
  engine::Time::SetTimeScale(0);
  burst.PlayParticle(kRed);
  Step(3);
  // An age above 0 after three frames with the time scale at 0 can only come from unscaled time.
  EXPECT_GT(burst.particle->particles()[0].age, 0.0f);
  Step(60);  // two seconds of real time, no game time
  EXPECT_FALSE(burst.particle->isPlaying());
  EXPECT_FALSE(burst.ember->isPlaying());
  EXPECT_FALSE(burst.smoke->isPlaying());
}

TEST_F(ParticleController, TwoQuickConversionsPlayTwoBurstsEachInItsColour) {
  burst.PlayParticle(kRed);
  Step(3);
  // A tenth of a second later the red particles are still alive. The new start colour must not
  // repaint them, and the second burst must not clear them.
  burst.PlayParticle(kBlue);
  for (ParticleSystem* ps : {burst.particle.Get(), burst.ember.Get(), burst.smoke.Get()}) {
    const int perBurst = ps->settings.burstCount;
    EXPECT_EQ(CountColour(*ps, kRed), perBurst) << ps->name();
    EXPECT_EQ(CountColour(*ps, kBlue), perBurst) << ps->name();
  }
}

TEST_F(ParticleController, MissingSystemsAreSkipped) {
  burst.ember.Reset();
  burst.smoke.Reset();
  burst.PlayParticle(kBlue);
  EXPECT_TRUE(burst.particle->isPlaying());
  EXPECT_EQ(CountColour(*burst.particle, kBlue), burst.particle->particleCount());

  Kw_ParticleController& noMain = engine.CreateObject("Bare").AddComponent<Kw_ParticleController>();
  ParticleSystem& ember = engine.CreateObject("Ember").AddComponent<ParticleSystem>();
  // The main system is left empty, so the tint reaches this one but nothing starts it.
  noMain.ember = &ember;
  noMain.PlayParticle(kRed);
  EXPECT_EQ(ember.settings.startColor, kRed);
  EXPECT_FALSE(ember.isPlaying()) << "only the main burst starts anything";
}

TEST_F(ParticleController, SystemsOutsideTheMainBurstAreTintedButNotStarted) {
  engine::Object& elsewhere = engine.CreateObject("Elsewhere");
  ParticleSystem& smoke = elsewhere.AddComponent<ParticleSystem>();
  // This system belongs to an unrelated object, so starting the main one doesn't reach it, while
  // the ember still plays.
  burst.smoke = &smoke;
  burst.PlayParticle(kBlue);
  EXPECT_EQ(smoke.settings.startColor, kBlue);
  EXPECT_TRUE(smoke.settings.useUnscaledTime);
  EXPECT_FALSE(smoke.isPlaying());
  EXPECT_TRUE(burst.ember->isPlaying());
}

}  // namespace
