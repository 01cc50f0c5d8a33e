// Process-wide state starts over with each new engine: the engine's own (clock, physics
// settings, path budget, animation switches, input) and any static registered beside its
// definition, with no other list to edit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "engine/platform/application.h"
#include "engine/render/animation_manager.h"

namespace {

// A static of this file's own, registered the way every static is: nothing else names it.
int plantedCounter = 0;
engine::StaticReset plantedReset{[] { plantedCounter = 0; }};

TEST(StaticReset, AStaticRegisteredBesideItsDefinitionIsFreshInTheNextEngine) {
  {
    engine::Engine first;
    plantedCounter = 41;
    first.Frame(0.1f);
  }
  EXPECT_EQ(plantedCounter, 41) << "the end of an engine resets nothing: the next one does";
  engine::Engine next;
  EXPECT_EQ(plantedCounter, 0);
}

struct EngineStateCase {
  std::string name;
  std::function<void()> change;
  std::function<bool()> isDefault;
};

// Each piece of the engine's state is left changed by one engine and checked in the next.
TEST(StaticReset, TheEnginesOwnStateIsFreshInTheNextEngine) {
  engine::Log::SetStderr(false);
  const std::vector<EngineStateCase> cases = {
      {"time scale", [] { engine::Time::SetTimeScale(0.25f); }, [] { return engine::Time::timeScale() == 1; }},
      {"frame-rate cap", [] { engine::Time::SetTargetFrameRate(30); },
       [] { return engine::Time::targetFrameRate() == -1; }},
      {"frame clock", [] { engine::Engine::Current().Frame(0.5f); },
       [] {
         return engine::Time::frameCount() == 0 && engine::Time::time() == 0 &&
                engine::Time::realtimeSinceStartup() == 0;
       }},
      {"layer matrix", [] { engine::Physics::IgnoreLayerCollision(3, 9); },
       [] { return engine::Physics::LayersCollide(3, 9); }},
      {"queries hit triggers", [] { engine::Physics::queriesHitTriggers = false; },
       [] { return engine::Physics::queriesHitTriggers; }},
      {"path budget", [] { engine::NavMesh::pathfindingIterationsPerFrame = 7; },
       [] {
         return engine::NavMesh::pathfindingIterationsPerFrame ==
                engine::NavMesh::kDefaultPathfindingIterationsPerFrame;
       }},
      {"instancing switch", [] { engine::AnimationInstancingManager::UseInstancing(true); },
       [] { return !engine::AnimationInstancingManager::IsInstancing(); }},
      {"animation bundle",
       [] {
         engine::AnimationManager::Instance().LoadNow(engine::Application::streamingAssetsPath() +
                                                      "/AssetBundle/animationtexture");
       },
       [] { return !engine::AnimationManager::Instance().isLoaded(); }},
      {"held key", [] { engine::Input::PressKey(engine::KeyCode::Space); },
       [] { return !engine::Input::GetKey(engine::KeyCode::Space); }},
  };
  for (const EngineStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      engine::Engine first;
      c.change();
      ASSERT_FALSE(c.isDefault()) << "the change did not take";
    }
    engine::Engine next;
    EXPECT_TRUE(c.isDefault());
  }
  engine::Log::SetStderr(true);
}

}  // namespace
