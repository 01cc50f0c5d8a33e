// The engine's own state (clock, physics settings, path budget, animation switches, input, the
// services' records) is a member of its engine: a new engine starts from the defaults, and an
// engine built inside another leaves the outer one's state as it found it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "engine/platform/application.h"
#include "engine/render/animation_manager.h"
#include "engine/services/ads/ad.h"
#include "engine/services/ads/ad_network.h"
#include "engine/services/video_ads.h"
#include "support/state_cases.h"

namespace {

// Each case pairs a change with a check that the value is at its default. Both act on whichever
// engine is current, so one must exist when they are called. A new case needs a change that really
// makes its check false, or the nested test below fails.
const std::vector<StateCase>& Cases() {
  static const std::vector<StateCase> cases = {
      {"time scale", [] { engine::Time::SetTimeScale(0.25f); }, [] { return engine::Time::timeScale() == 1; }},
      {"frame-rate cap", [] { engine::Time::SetTargetFrameRate(30); },
       [] { return engine::Time::targetFrameRate() == -1; }},
      {"frame clock", [] { engine::Engine::Current().Frame(0.5f); },
       [] {
         // One frame of 0.5 s moves the clock away from zero, and a single nonzero reading is
         // enough to make the check false.
         return engine::Time::frameCount() == 0 && engine::Time::time() == 0 &&
                engine::Time::realtimeSinceStartup() == 0;
       }},
      {"layer matrix", [] { engine::Physics::IgnoreLayerCollision(3, 9); },
       [] { return engine::Physics::LayersCollide(3, 9); }},
      {"queries hit triggers", [] { engine::Physics::SetQueriesHitTriggers(false); },
       [] { return engine::Physics::queriesHitTriggers(); }},
      {"path budget", [] { engine::NavMesh::SetPathfindingIterationsPerFrame(7); },
       [] {
         // Compared with the named constant, so a changed default needs no edit here as long as it
         // is not 7.
         return engine::NavMesh::pathfindingIterationsPerFrame() ==
                engine::NavMesh::kDefaultPathfindingIterationsPerFrame;
       }},
      {"instancing switch", [] { engine::AnimationInstancingManager::UseInstancing(true); },
       [] { return !engine::AnimationInstancingManager::IsInstancing(); }},
      {"animation bundle",
       [] {
         // The nested test expects the bundle to count as loaded right after this call, with no
         // frame in between, so the case depends on this asset being found.
         engine::AnimationManager::Instance().LoadNow(engine::Application::streamingAssetsPath() +
                                                      "/AssetBundle/animationtexture");
       },
       [] { return !engine::AnimationManager::Instance().isLoaded(); }},
      {"held key", [] { engine::Input::PressKey(engine::KeyCode::Space); },
       [] { return !engine::Input::GetKey(engine::KeyCode::Space); }},
      {"ads pause on background", [] { engine::MobileAds::SetiOSAppPauseOnBackground(true); },
       [] { return !engine::MobileAds::iOSAppPauseOnBackground(); }},
      {"ad network", [] { engine::MobileAds::Initialize("ca-app-pub-0000000000000000~0000000000"); },
       [] { return !engine::AdNetwork::Get().initialized(); }},
      {"second ads service", [] { engine::VideoAds::Initialize("12345", true); },
       [] { return !engine::VideoAds::isInitialized(); }},
  };
  return cases;
}

// Holds no engine on purpose: the tests are about when engines are built and destroyed, so they
// create their own.
class EngineStateTest : public ::testing::Test {
 protected:
  EngineStateTest() { engine::Log::SetStderr(false); }
  ~EngineStateTest() override { engine::Log::SetStderr(true); }
};

TEST_F(EngineStateTest, EachPieceIsFreshInTheNextEngine) {
  ExpectEachAtItsDefaultInTheNextEngine(Cases(), NextEngine::AfterTheFirst);
}

TEST_F(EngineStateTest, AnEngineInsideAnotherLeavesTheOuterOnesStateAlone) {
  for (const StateCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new outer engine for each case, so one case's change cannot hide or cause a failure in the
    // next.
    engine::Engine outer;
    c.change();
    {
      // Building the inner engine makes it the current one, so the same check now reads its state.
      // Leaving the block destroys it and makes the outer engine current again.
      engine::Engine inner;
      EXPECT_TRUE(c.isDefault()) << "the inner engine starts from the defaults";
    }
    // Also proves that the change took effect at all; without this, a change that did nothing
    // would pass the inner check.
    EXPECT_FALSE(c.isDefault()) << "the outer engine's change is still there";
  }
}

TEST_F(EngineStateTest, ARecordIsBuiltOnceAndBelongsToItsState) {
  struct Counter {
    int value = 0;
  };
  // States can stand alone without an engine, and each builds its own record of a type when asked
  // for it.
  engine::EngineState a, b;
  a.Get<Counter>().value = 5;
  // The same address on both calls means the record is kept, not rebuilt, so the 5 written above
  // survives.
  EXPECT_EQ(&a.Get<Counter>(), &a.Get<Counter>());
  EXPECT_EQ(a.Get<Counter>().value, 5);
  EXPECT_EQ(b.Get<Counter>().value, 0);
  {
    engine::Engine e;
    // While an engine is alive, the current state is the one that engine owns.
    EXPECT_EQ(&engine::EngineState::Current(), &e.state());
  }
  // With that engine gone, the current state can still be asked for, and creating a standalone
  // state has not made it current.
  EXPECT_NE(&engine::EngineState::Current(), &a);
}

}  // namespace
