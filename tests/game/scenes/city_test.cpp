// The generated city: every waypoint stands on a street of the baked mesh, all of them are
// reachable from each other, and the same seed builds the same city.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_module.h"
#include "game/scenes/city.h"
#include "game/scenes/game_scene.h"

namespace {

using engine::Vector3;

class CityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddModule(physics);
    engine.AddModule(nav);
  }
  engine::Engine engine;
  engine::PhysicsWorld physics;
  engine::Navigation nav;
};

std::vector<Vector3> BuildingPositions() {
  std::vector<Vector3> out;
  for (auto* look : engine::FindObjectsOfType<engine::MeshRenderer>())
    if (look->gameObject().tag == "buildings") out.push_back(look->transform().position());
  return out;
}

TEST_F(CityTest, NodesLieOnConnectedStreetsOutsideEveryBuilding) {
  const CityInfo city = BuildCity();
  ASSERT_TRUE(city.navMeshBaked);
  ASSERT_NE(city.nodes, nullptr);
  EXPECT_EQ(city.nodes->transform().childCount(), city.nodeCount);
  EXPECT_GE(city.nodeCount, 200);
  EXPECT_GE(city.buildingCount, 25);

  const auto buildings = engine::FindObjectsOfType<engine::BoxCollider>();
  for (engine::Transform* node : city.nodes->transform().children()) {
    const Vector3 p = node->position();
    engine::NavMeshHit hit;
    ASSERT_TRUE(engine::NavMesh::SamplePosition(p, hit, 0.2f)) << node->gameObject().name;
    for (auto* b : buildings) {
      const Vector3 c = b->transform().position();
      EXPECT_FALSE(std::fabs(p.x - c.x) < b->size.x / 2 && std::fabs(p.z - c.z) < b->size.z / 2);
    }
  }
  // One walker from the first node reaches the farthest corner by a complete path.
  engine::Object& walker = engine::CreateObject("Walker");
  walker.transform().SetPosition(city.nodes->transform().GetChild(0)->position());
  auto& agent = walker.AddComponent<engine::NavMeshAgent>();
  ASSERT_TRUE(agent.SetDestination(city.nodes->transform().GetChild(city.nodeCount - 1)->position()));
  for (int i = 0; i < 10 && agent.pathPending(); ++i) engine.Frame(1.0f / 30);
  EXPECT_EQ(agent.pathStatus(), engine::NavMeshPathStatus::Complete);
  EXPECT_GT(agent.remainingDistance(), 20.0f);
}

TEST_F(CityTest, ACityBuiltWithItsSceneIsBakedAroundItsBuildings) {
  // As the game builds it: inside a scene's construction, before any collider is enabled.
  CityInfo city;
  engine.RegisterScene("City", [&city] { city = BuildCity(GameCityDef(GameSceneDef{})); });
  ASSERT_TRUE(engine.LoadScene("City"));
  ASSERT_TRUE(city.navMeshBaked);
  ASSERT_EQ(static_cast<int>(city.footprints.size()), city.buildingCount);
  const auto buildings = engine::FindObjectsOfType<engine::BoxCollider>();
  ASSERT_EQ(buildings.size(), city.footprints.size());
  for (auto* b : buildings) {
    // Deep inside every building (a third of the way from its centre to a wall) is off the mesh.
    const Vector3 c = b->transform().position();
    engine::NavMeshHit hit;
    EXPECT_FALSE(engine::NavMesh::SamplePosition(c, hit, std::min(b->size.x, b->size.z) / 3))
        << b->gameObject().name << " at " << c.x << ", " << c.z;
  }
  for (engine::Transform* node : city.nodes->transform().children()) {
    engine::NavMeshHit hit;
    EXPECT_TRUE(engine::NavMesh::SamplePosition(node->position(), hit, 0.2f)) << node->gameObject().name;
  }
}

TEST_F(CityTest, TheSeedDecidesTheCity) {
  CityDef def;
  def.bakeNavMesh = false;
  BuildCity(def);
  const auto first = BuildingPositions();
  engine::Engine other;  // the current engine from here on: an empty scene
  BuildCity(def);
  EXPECT_EQ(BuildingPositions(), first);
  def.seed = 2;
  engine::Engine third;
  BuildCity(def);
  EXPECT_NE(BuildingPositions(), first);
}

TEST_F(CityTest, TheBuildingsWallsAreDrawnInTheCitysFacade) {
  engine::RenderModule render;  // headless: draws nothing, keeps the style
  engine.AddModule(render);
  EXPECT_LE(render.facade.floorHeight, 0.0f) << "the engine alone draws plain walls";
  CityDef def;
  def.bakeNavMesh = false;
  def.facade.floorHeight = 4.0f;
  def.facade.bayWidth = 3.0f;
  BuildCity(def);
  EXPECT_FLOAT_EQ(render.facade.floorHeight, 4.0f);
  EXPECT_FLOAT_EQ(render.facade.bayWidth, 3.0f);
  EXPECT_GT(CityDef{}.facade.floorHeight, 0.0f) << "the default city has windows";
}

/// Walkable ground of the city in the current scene: inside its bounds, outside every building.
float WalkableArea(const CityInfo& city) {
  float area = (city.boundsMax.x - city.boundsMin.x) * (city.boundsMax.z - city.boundsMin.z);
  for (auto* look : engine::FindObjectsOfType<engine::MeshRenderer>())
    if (look->gameObject().tag == "buildings") area -= look->size.x * look->size.z;
  return area;
}

TEST(GameCity, GrowsWithTheCrowdAtTheDefaultDensity) {
  const GameSceneDef standard;
  CityDef def = GameCityDef(standard);
  def.bakeNavMesh = false;
  float perPerson = 0, nodesPerPerson = 0;
  {
    engine::Engine e;
    const CityInfo city = BuildCity(def);
    perPerson = WalkableArea(city) / standard.startingPeople;
    nodesPerPerson = static_cast<float>(city.nodeCount) / standard.startingPeople;
  }
  // People per walkable m^2 within 10% of the default's; waypoints (street length) within 30%,
  // looser because the smallest cities have too few streets to match it closely.
  for (const int people : {10, 37, 250, 1000, 20000}) {
    SCOPED_TRACE(people);
    GameSceneDef scene;
    scene.startingPeople = people;
    CityDef grown = GameCityDef(scene);
    grown.bakeNavMesh = false;
    EXPECT_EQ(grown.streetWidth, def.streetWidth);
    EXPECT_EQ(grown.maxHeight, def.maxHeight);
    engine::Engine e;
    const CityInfo city = BuildCity(grown);
    EXPECT_NEAR(WalkableArea(city) / people / perPerson, 1.0, 0.10) << grown.blocks << " blocks of " << grown.blockSize;
    EXPECT_NEAR(static_cast<float>(city.nodeCount) / people / nodesPerPerson, 1.0, 0.30);
  }
}

TEST(GameCity, TheDefaultCrowdKeepsTheDefaultCity) {
  const CityDef city = GameCityDef(GameSceneDef{});
  EXPECT_EQ(city.blocks, CityDef{}.blocks);
  EXPECT_EQ(city.blockSize, CityDef{}.blockSize);
  // Asked for its own street area, a city comes back as it was.
  const CityDef same = CityWithStreetArea(city, StreetArea(city));
  EXPECT_EQ(same.blocks, city.blocks);
  EXPECT_NEAR(same.blockSize, city.blockSize, 1e-3);
}

TEST(GameCity, StreetAreaIsMetForEveryCrowdSize) {
  const CityDef base;
  for (const float factor : {0.1f, 0.5f, 2.0f, 13.0f, 200.0f}) {
    const CityDef grown = CityWithStreetArea(base, StreetArea(base) * factor);
    EXPECT_NEAR(StreetArea(grown) / StreetArea(base), factor, factor * 1e-3) << factor;
    EXPECT_GT(grown.blockSize, 6.0f);
    EXPECT_LT(grown.blockSize, 40.0f);
  }
}

}  // namespace
