// The samples scene: both modes of wanderers on the plaza, the label, the spinner and the rigs.
#include "game/scenes/samples_scene.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/time.h"
#include "engine/nav/navigation.h"
#include "engine/ui/text.h"
#include "game/samples/agent_target.h"
#include "game/samples/kw_agent_test.h"
#include "game/samples/kw_simple_rotate.h"
#include "game/samples/nav_mesh_agent_simple_tartet.h"
#include "game/samples/random_characters.h"
#include "game/samples/show_fps.h"
#include "game/scenes/game_scene.h"
#include "support/test_world.h"

namespace {

// Loads the samples scene by name, steps it for a second and checks what stands in it, then steps
// four more and checks that the walkers have closed in on the shared target. The fixture adds
// navigation and registers the scenes before a test body runs, so a test only loads and steps.
// Instancing is a static switch that the loaded scene leaves on, so teardown turns it off for the
// tests that follow.
class SamplesScene : public TestWorld {
 protected:
  SamplesScene() {
    engine.AddModule(navigation);
    RegisterGameScenes(engine);
  }
  void TearDown() override { engine::AnimationInstancingManager::UseInstancing(false); }
  engine::Navigation navigation;
};

TEST_F(SamplesScene, IsRegisteredAfterTheGameSceneAndPlacesEveryPiece) {
  ASSERT_TRUE(engine.LoadScene(kSamplesSceneName));
  EXPECT_EQ(engine.activeSceneName(), kSamplesSceneName);
  EXPECT_GT(engine.activeSceneIndex(), 0) << "the game's scenes come first";
  StepSeconds(1);

  int instanced = 0, animated = 0;
  // The conditional picks one of the two counters itself, not a copy, so the ++ after the bracket
  // raises just that one.
  for (RandomCharacters* c : engine::FindObjectsOfType<RandomCharacters>()) (c->isInstanced() ? instanced : animated)++;
  EXPECT_EQ(instanced, SamplesSceneDef{}.wanderersPerMode);
  EXPECT_EQ(animated, SamplesSceneDef{}.wanderersPerMode);
  EXPECT_TRUE(engine::AnimationInstancingManager::IsInstancing()) << "the instanced crowd is drawn instanced";

  showFPS* fps = engine::FindObjectOfType<showFPS>();
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->gameObject().GetComponent<engine::Text>()->text, showFPS::Label(engine::Time::smoothDeltaTime()));
  Kw_SimpleRotate* spinner = engine::FindObjectOfType<Kw_SimpleRotate>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_NE(spinner->speed, 0);

  // The rigs close in on the shared target (which hops on every few seconds).
  ASSERT_TRUE(agentTarget::thisTransform);
  // Held by value, so the check further down can tell a hop from a target that stayed.
  const engine::Vector3 target = agentTarget::thisTransform->transform().position();
  // Distance on the ground only, with height left out: an offset of (3, 5, 4) counts as 5.
  auto gap = [&](engine::Component* c) {
    const engine::Vector3 p = c->transform().position();
    return std::hypot(p.x - target.x, p.z - target.z);
  };
  std::vector<std::pair<engine::Component*, float>> rigs;
  for (auto* r : engine::FindObjectsOfType<navMeshAgentSimpleTartet>()) rigs.emplace_back(r, gap(r));
  for (auto* r : engine::FindObjectsOfType<Kw_AgentTest>()) rigs.emplace_back(r, gap(r));
  ASSERT_EQ(rigs.size(), 4u);
  StepSeconds(4);
  // Both gaps are measured from one point, so a hop in between would make the comparison
  // meaningless.
  ASSERT_EQ(agentTarget::thisTransform->transform().position(), target) << "not yet hopped";
  // More than 4 units in 4 seconds: a rig that began 10 away must now be nearer than 6.
  for (auto& [rig, before] : rigs) EXPECT_LT(gap(rig), before - 4.0f) << rig->gameObject().name;
}

}  // namespace
