// What the player sees of a match in the game scene: the see-through over the real city.
#include <gtest/gtest.h>

#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/kw_clear_viewer.h"
#include "game/match/kw_all_nodes.h"
#include "game/scenes/game_scene.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

std::vector<engine::MeshRenderer*> Buildings() {
  std::vector<engine::MeshRenderer*> out;
  for (auto* look : engine::FindObjectsOfType<engine::MeshRenderer>())
    if (look->gameObject().tag.find("buildings") != std::string::npos) out.push_back(look);
  return out;
}

int FadedBuildings() {
  int n = 0;
  for (const engine::MeshRenderer* b : Buildings()) n += b->drawnMaterial()->color == Kw_ClearViewer::kFaded ? 1 : 0;
  return n;
}

TEST(MatchView, ABuildingFadedByTheRayComesBackWhenTheViewIsFree) {
  Options options;
  options.headless = true;
  options.scene = kGameSceneName;
  engine::Log::SetStderr(false);
  Session session(options);
  session.Step(kDt);
  auto* viewer = engine::FindObjectOfType<Kw_ClearViewer>();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(Kw_AllNodes::Instance && !Kw_AllNodes::Instance->Nodes.empty());
  const std::vector<engine::MeshRenderer*> buildings = Buildings();
  ASSERT_FALSE(buildings.empty());
  engine::Transform& eye = viewer->transform();  // the menu shows: the camera stays where it is put

  // From above a street node, looking at the middle of a building across it.
  const engine::Vector3 node = Kw_AllNodes::Instance->Nodes.front()->position();
  eye.SetPosition(node + engine::Vector3{0, 8, 0});
  engine::MeshRenderer* nearest = buildings.front();
  for (engine::MeshRenderer* b : buildings)
    if (engine::Vector3::Distance(b->transform().position(), node) <
        engine::Vector3::Distance(nearest->transform().position(), node))
      nearest = b;
  eye.LookAt(nearest->transform().position() + engine::Vector3{0, 2, 0});
  session.Step(kDt);
  ASSERT_EQ(FadedBuildings(), 1);

  // Straight down at the street: only the ground lies ahead.
  eye.SetRotation(engine::Quaternion::Euler(90, 0, 0));
  session.Step(kDt);
  EXPECT_EQ(FadedBuildings(), 0) << "a view of the open street restores the faded building";
  engine::Log::SetStderr(true);
}

}  // namespace
