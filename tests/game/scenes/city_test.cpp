// The generated city: every waypoint stands on a street of the baked mesh, all of them are
// reachable from each other, and the same seed builds the same city.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

/// How many of a few walkers and leaders, sent between a city's waypoints on trips as long as
/// the default city's, reach them through its navigation mesh, and how many of those trips end
/// in another tile than they start in.
struct Trips {
  double walkers = 0;
  double leaders = 0;
  double acrossTiles = 0;
  int tiles = 0;
};

Trips Travel(int people) {
  engine::Engine e;
  engine::Navigation nav;
  e.AddModule(nav);
  engine::NavMesh::SetPathfindingIterationsPerFrame(500);  // the crowd's, as in a match
  GameSceneDef scene;
  scene.startingPeople = people;
  const CityInfo city = BuildCity(GameCityDef(scene));
  EXPECT_TRUE(city.navMeshBaked);
  Trips out;
  if (!city.navMeshBaked) return out;
  out.tiles = nav.detourMesh()->getParams()->maxTiles;
  std::vector<Vector3> nodes;
  for (engine::Transform* n : city.nodes->transform().children()) nodes.push_back(n->position());
  std::uint32_t state = 12345;  // a stream of the test's own
  auto pick = [&] {
    state = state * 1664525u + 1013904223u;
    return nodes[(state >> 8) % nodes.size()];
  };
  struct Trip {
    engine::NavMeshAgent* agent;
    Vector3 goal;
    float reach;
    bool leader;
    bool arrived = false;
  };
  std::vector<Trip> trips;
  int across = 0;
  for (int i = 0; i < 130; ++i) {
    const bool leader = i >= 120;
    const Vector3 from = pick();
    Vector3 to = pick();
    // 40 to 120 m as the crow flies: the default city's trips, in a city of any size.
    for (int tries = 0; tries < 100000; ++tries, to = pick()) {
      const float d = Vector3::Distance(from, to);
      if (d >= 40 && d <= 120) break;
    }
    engine::Object& o = engine::CreateObject(leader ? "Leader" : "Walker");
    o.transform().SetPosition(from);
    auto& a = o.AddComponent<engine::NavMeshAgent>();
    a.radius = leader ? 0.5f : 0.4f;
    a.speed = a.acceleration = leader ? 12.0f : 4.0f;
    a.avoidOthers = false;
    trips.push_back({&a, to, leader ? 4.0f : 2.0f, leader});
    int fx = 0, fz = 0, tx = 0, tz = 0;
    const float pf[3] = {from.x, from.y, from.z}, pt[3] = {to.x, to.y, to.z};
    nav.detourMesh()->calcTileLoc(pf, &fx, &fz);
    nav.detourMesh()->calcTileLoc(pt, &tx, &tz);
    across += fx != tx || fz != tz;
  }
  e.Frame(1.0f / 30);  // every agent placed on the mesh
  for (Trip& t : trips) EXPECT_TRUE(t.agent->SetDestination(t.goal));
  // 120 m of streets, and the corners around the blocks, at 4 m/s.
  for (int frame = 0; frame < 60 * 30; ++frame) {
    e.Frame(1.0f / 30);
    for (Trip& t : trips) t.arrived = t.arrived || Vector3::Distance(t.agent->transform().position(), t.goal) < t.reach;
  }
  int walkers = 0, leaders = 0;
  for (const Trip& t : trips) (t.leader ? leaders : walkers) += t.arrived;
  out.walkers = walkers / 120.0;
  out.leaders = leaders / 10.0;
  out.acrossTiles = across / 130.0;
  return out;
}

TEST(GameCity, InACityOfTwentyThousandPeopleWalkersAndLeadersReachTheirGoalsAsInOneOfFiveHundred) {
  const Trips small = Travel(500);
  const Trips large = Travel(20000);
  // The larger city is a grid of many tiles, and most of its trips cross a tile's border.
  EXPECT_GT(large.tiles, 100);
  EXPECT_GT(large.acrossTiles, 0.5);
  EXPECT_GE(small.walkers, 0.95);
  EXPECT_GE(small.leaders, 0.9);
  EXPECT_GE(large.walkers, small.walkers - 0.03);
  EXPECT_GE(large.leaders, small.leaders - 0.1);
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
