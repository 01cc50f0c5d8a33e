// Navigation on tiny baked scenes: walking around buildings, what the path queries report, and
// the shared path-finding budget under a burst of requests.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/static_solids.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddModule(physics);
    engine.AddModule(nav);
    settings.boundsMin = {-20, 0, -20};
    settings.boundsMax = {20, 0, 20};
  }

  Object& Building(Vector3 at, Vector3 size) {
    Object& o = engine.CreateObject("Building");
    o.transform().SetPosition(at);
    auto& b = o.AddComponent<BoxCollider>();
    b.size = size;
    b.center = {0, size.y / 2, 0};
    buildings.push_back({at, size});
    return o;
  }

  NavMeshAgent& Agent(Vector3 at, const std::string& name = "Agent") {
    Object& o = engine.CreateObject(name);
    o.transform().SetPosition(at);
    auto& a = o.AddComponent<NavMeshAgent>();
    a.speed = 4;
    a.acceleration = 8;
    return a;
  }

  /// Whether a point lies inside any building's footprint.
  bool InsideBuilding(Vector3 p) const {
    for (const auto& [at, size] : buildings)
      if (std::fabs(p.x - at.x) < size.x / 2 && std::fabs(p.z - at.z) < size.z / 2) return true;
    return false;
  }

  /// Bakes around the scene's buildings, as the game does.
  static bool BakeFromScene(const NavMeshBakeSettings& s) {
    return NavMesh::Bake(s, FindStaticSolidBoxes(Physics::kAllLayers));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  Engine engine;
  PhysicsWorld physics;
  Navigation nav;
  NavMeshBakeSettings settings;
  std::vector<std::pair<Vector3, Vector3>> buildings;
};

TEST_F(NavTest, AgentWalksAroundABuildingToItsDestination) {
  Building({0, 0, 0}, {30, 10, 6});  // a long block between start and goal
  // As one tile, and as a grid of 5 x 5 tiles whose borders the path and the block cross.
  for (const int tileCells : {512, 32}) {
    SCOPED_TRACE(tileCells);
    settings.tileCells = tileCells;
    ASSERT_TRUE(BakeFromScene(settings));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 1.0f)) << "the inside is not walkable";
    EXPECT_FALSE(NavMesh::SamplePosition({0, 10, 0}, hit, 1.0f)) << "nor is the roof";

    NavMeshAgent& a = Agent({0, 0, -10});
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
    ASSERT_TRUE(a.SetDestination({0, 0, 10}));
    EXPECT_TRUE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    Frames(1);
    EXPECT_FALSE(a.pathPending());
    EXPECT_TRUE(a.hasPath());
    EXPECT_FALSE(a.isPathStale());
    EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Complete);
    // Around the block's end: at least 2 * sqrt(15^2 + 10^2) ~ 36 m, far more than the 20 m straight line.
    EXPECT_GT(a.remainingDistance(), 35.0f);

    int frames = 0;
    float longestStep = 0;
    Vector3 last = a.transform().position();
    while (a.hasPath() && frames < 30 * 30) {
      Frames(1);
      ++frames;
      const Vector3 p = a.transform().position();
      ASSERT_FALSE(InsideBuilding(p)) << "walked into the building at frame " << frames;
      longestStep = std::max(longestStep, Vector3::Distance(p, last));
      last = p;
    }
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(Vector3::Distance(a.transform().position(), {0, 0, 10}), 0.1f);
    EXPECT_NEAR(a.transform().position().y, 0.0f, 1e-3f) << "on the ground, not a cell above it";
    EXPECT_FLOAT_EQ(a.remainingDistance(), 0.0f);
    EXPECT_LE(longestStep, 4.0f * kFrame + 1e-3f) << "never faster than its speed";
    // About 36+ m at 4 m/s: 9 s or a little more with the start and the braking.
    EXPECT_GT(frames, 9 * 30);
    EXPECT_LT(frames, 13 * 30);
    EXPECT_EQ(a.velocity().magnitude(), 0.0f);
    engine.Destroy(a.gameObject());
    Frames(1);
  }
}

TEST_F(NavTest, StoppingDistanceAndUpdateRotation) {
  ASSERT_TRUE(BakeFromScene(settings));
  NavMeshAgent& a = Agent({-10, 0, 0});
  a.stoppingDistance = 3;
  a.updateRotation = false;
  const Quaternion before = a.transform().rotation();
  a.SetDestination({10, 0, 0});
  Frames(30 * 8);
  EXPECT_FALSE(a.hasPath());
  EXPECT_NEAR(a.transform().position().x, 7.0f, 0.2f);
  EXPECT_EQ(a.transform().rotation(), before);

  NavMeshAgent& b = Agent({-10, 0, 5});
  b.SetDestination({10, 0, 5});
  Frames(30);
  EXPECT_LT(Quaternion::Angle(b.transform().rotation(), Quaternion::LookRotation({1, 0, 0})), 5.0f);
}

TEST_F(NavTest, RebakingMakesPathsStaleUntilANewPathIsFound) {
  Building({0, 0, 0}, {30, 10, 6});
  ASSERT_TRUE(BakeFromScene(settings));
  NavMeshAgent& a = Agent({0, 0, -10});
  a.SetDestination({0, 0, 10});
  Frames(10);
  ASSERT_TRUE(a.hasPath());
  ASSERT_FALSE(a.isPathStale());

  ASSERT_TRUE(BakeFromScene(settings));
  EXPECT_TRUE(a.isPathStale());
  EXPECT_FALSE(a.hasPath());
  EXPECT_TRUE(a.pathPending()) << "it asks again for its destination by itself";
  Frames(1);
  EXPECT_FALSE(a.isPathStale());
  EXPECT_TRUE(a.hasPath());

  NavMesh::Clear();
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_TRUE(a.isPathStale());
  EXPECT_FALSE(a.hasPath());
  const Vector3 p = a.transform().position();
  Frames(5);
  EXPECT_EQ(a.transform().position(), p) << "off the mesh it does not move";
}

TEST_F(NavTest, AfterARebakeOnHigherGroundAgentsWalkAtTheNewHeight) {
  // The same footprints baked a metre higher give the same polygons their same references:
  // what an agent knew of the polygon under it must not outlive the old mesh.
  Building({0, 0, 0}, {6, 10, 6});
  ASSERT_TRUE(BakeFromScene(settings));
  NavMeshAgent& a = Agent({-10, 0, -10});
  a.SetDestination({10, 0, 10});
  Frames(30);
  ASSERT_TRUE(a.hasPath());
  ASSERT_NEAR(a.transform().position().y, 0.0f, 1e-3f);

  NavMeshBakeSettings higher = settings;
  higher.groundY = 1;
  ASSERT_TRUE(BakeFromScene(higher));
  for (int i = 0; i < 30 * 4; ++i) {
    Frames(1);
    ASSERT_NEAR(a.transform().position().y, 1.0f, 0.05f) << "frame " << i;
  }
  EXPECT_TRUE(a.hasPath()) << "still walking, on the new ground";
}

TEST_F(NavTest, UnreachableDestinationGivesAPartialPath) {
  // A closed courtyard: four walls around (10, 0, 10).
  Building({10, 0, 5}, {12, 4, 1});
  Building({10, 0, 15}, {12, 4, 1});
  Building({5, 0, 10}, {1, 4, 12});
  Building({15, 0, 10}, {1, 4, 12});
  ASSERT_TRUE(BakeFromScene(settings));
  NavMeshAgent& a = Agent({-10, 0, -10});
  ASSERT_TRUE(a.SetDestination({10, 0, 10}));
  Frames(1);
  EXPECT_TRUE(a.hasPath());
  EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Partial);
}

TEST_F(NavTest, BadPlacementAndDestinationsAreLoggedAndRefused) {
  Building({0, 0, 0}, {10, 10, 10});
  ASSERT_TRUE(BakeFromScene(settings));
  ScopedLogCapture log;
  NavMeshAgent& inside = Agent({0, 0, 0}, "Inside");
  EXPECT_FALSE(inside.isOnNavMesh());
  EXPECT_FALSE(inside.SetDestination({10, 0, 10}));
  EXPECT_FALSE(inside.SetDestination({10, 0, 10}));
  EXPECT_EQ(log.lines().size(), 1u) << "one line per agent, not one per call";
  NavMeshAgent& out = Agent({-15, 0, -15}, "Out");
  EXPECT_FALSE(out.SetDestination({500, 0, 500}));
  EXPECT_FALSE(out.pathPending());
  // Moved out of the building by hand, the first agent is placed and can walk.
  inside.transform().SetPosition({-15, 0, 15});
  EXPECT_TRUE(inside.isOnNavMesh());
  EXPECT_TRUE(inside.SetDestination({15, 0, 15}));
  Frames(2);
  EXPECT_TRUE(inside.hasPath());

  NavMeshBakeSettings bad = settings;
  bad.cellSize = 0;
  EXPECT_FALSE(BakeFromScene(bad));
  EXPECT_TRUE(NavMesh::isBaked()) << "a failed bake keeps the old mesh";
}

TEST_F(NavTest, ABurstOfRequestsIsSpreadOverFramesWithinTheBudgetAndAllAreAnswered) {
  // A grid of blocks, so that paths take real searching.
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) Building({i * 8.0f, 0, j * 8.0f}, {4, 6, 4});
  ASSERT_TRUE(BakeFromScene(settings));
  NavMesh::SetPathfindingIterationsPerFrame(500);
  std::vector<NavMeshAgent*> agents;
  for (int k = 0; k < 1000; ++k) {
    // Along the four north-south streets between the blocks.
    const float x = -12.0f + static_cast<float>(k % 4) * 8.0f;
    const float z = -18.0f + static_cast<float>(k / 4) * 0.144f;
    NavMeshAgent& a = Agent({x, 0, z});
    a.speed = 0;  // stand still: only the searching is measured
    agents.push_back(&a);
  }
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({19, 0, 19}));
  // Asking again while waiting does not queue twice.
  for (NavMeshAgent* a : agents) a->SetDestination({19, 0, 18.5f});

  int frames = 0, answered = 0, maxIterations = 0;
  while (nav.stats().requestsWaiting > 0 || frames == 0) {
    engine.Frame(kFrame);
    ++frames;
    maxIterations = std::max(maxIterations, nav.stats().iterations);
    answered += nav.stats().requestsServed;
    ASSERT_LE(nav.stats().iterations, 500);
    ASSERT_LT(frames, 2000);
  }
  EXPECT_GT(frames, 10) << "1,000 cross-map searches cannot fit in a few frames of 500 iterations";
  EXPECT_EQ(maxIterations, 500) << "the budget is used in full while requests wait";
  EXPECT_EQ(answered, 1000);
  for (NavMeshAgent* a : agents) {
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::Complete);
  }
}

TEST_F(NavTest, RequestsAreServedInTheOrderTheyCame) {
  ASSERT_TRUE(BakeFromScene(settings));
  NavMesh::SetPathfindingIterationsPerFrame(1);  // one request started per frame
  NavMeshAgent& first = Agent({-10, 0, -10});
  NavMeshAgent& second = Agent({-10, 0, 10});
  NavMeshAgent& third = Agent({10, 0, -10});
  third.SetDestination({0, 0, 0});
  first.SetDestination({0, 0, 1});
  second.SetDestination({0, 0, 2});
  // A request that keeps asking does not jump the queue.
  std::vector<NavMeshAgent*> order;
  for (int f = 0; f < 40 && order.size() < 3; ++f) {
    first.SetDestination({0, 0, 1});
    engine.Frame(kFrame);
    for (NavMeshAgent* a : {&third, &first, &second})
      if (!a->pathPending() && std::find(order.begin(), order.end(), a) == order.end()) order.push_back(a);
  }
  EXPECT_EQ(order, (std::vector<NavMeshAgent*>{&third, &first, &second}));
}

/// A destination refreshed again and again, as followers refresh their leader's position: the
/// test reads the baked mesh through a Detour query of its own to say where each new point lies.
class NavRefreshTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    Building({0, 0, 0}, {30, 10, 6});  // a long block between start and goal
    ASSERT_TRUE(BakeFromScene(settings));
    query = dtAllocNavMeshQuery();
    ASSERT_TRUE(query && dtStatusSucceed(query->init(nav.detourMesh(), 2048)));
  }
  void TearDown() override { dtFreeNavMeshQuery(query); }

  dtPolyRef PolyAt(Vector3 p) const {
    const float c[3] = {p.x, p.y, p.z}, ext[3] = {4, 4, 4};
    float n[3];
    dtPolyRef ref = 0;
    query->findNearestPoly(c, ext, &filter, &ref, n);
    return ref;
  }
  /// The polygons of the shortest way from `a` to `b`.
  std::vector<dtPolyRef> Way(Vector3 a, Vector3 b) const {
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    std::vector<dtPolyRef> out(256);
    int n = 0;
    query->findPath(PolyAt(a), PolyAt(b), pa, pb, &filter, out.data(), &n, 256);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  std::vector<dtPolyRef> Neighbours(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    std::vector<dtPolyRef> out;
    nav.detourMesh()->getTileAndPolyByRef(ref, &tile, &poly);
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
      if (tile->links[k].ref) out.push_back(tile->links[k].ref);
    return out;
  }
  Vector3 Centre(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    nav.detourMesh()->getTileAndPolyByRef(ref, &tile, &poly);
    Vector3 c{};
    for (int i = 0; i < poly->vertCount; ++i) {
      const float* v = &tile->verts[poly->verts[i] * 3];
      c += Vector3{v[0], v[1], v[2]};
    }
    return c / static_cast<float>(poly->vertCount);
  }
  template <typename T>
  static bool Contains(const std::vector<T>& v, T r) {
    return std::find(v.begin(), v.end(), r) != v.end();
  }

  /// Walks `a` until it arrives, never through the building; false if it takes too long.
  ::testing::AssertionResult WalksTo(NavMeshAgent& a, Vector3 goal) {
    for (int f = 0; f < 30 * 30 && a.hasPath(); ++f) {
      Frames(1);
      if (InsideBuilding(a.transform().position())) return ::testing::AssertionFailure() << "inside the building";
    }
    const float d = Vector3::Distance(a.transform().position(), goal);
    if (a.hasPath() || d > 0.1f) return ::testing::AssertionFailure() << "stopped " << d << " m from the goal";
    return ::testing::AssertionSuccess();
  }

  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  const Vector3 start{0, 0, -10};
  const Vector3 goal{0, 0, 10};
};

TEST_F(NavRefreshTest, ADestinationOnOrBesideTheWayNeedsNoSearchAndOneFartherAwayIsSearched) {
  const std::vector<dtPolyRef> way = Way(start, goal);
  ASSERT_GE(way.size(), 4u);
  const dtPolyRef end = way.back();
  dtPolyRef beside = 0;
  for (dtPolyRef n : Neighbours(end))
    if (!Contains(way, n)) beside = n;
  ASSERT_NE(beside, 0u);
  struct Case {
    std::string name;
    Vector3 to;
    bool searched;
  };
  const std::vector<Case> cases = {
      {"within the destination's polygon", goal + Vector3{0.3f, 0, 0.2f}, false},
      {"a polygon on the way", Centre(way[way.size() / 2]), false},
      {"a polygon beside the destination's", Centre(beside), false},
      {"the far side of the square", {-18, 0, -18}, true},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dtPolyRef to = PolyAt(c.to);
    ASSERT_EQ(c.name != "within the destination's polygon" || to == end, true) << "the case must mean what it says";
    ASSERT_EQ(c.searched, !Contains(way, to) && !Contains(Neighbours(end), to)) << "the case must mean what it says";
    NavMeshAgent& a = Agent(start + Vector3{0, 0, 0.001f * static_cast<float>(k++)});
    ASSERT_TRUE(a.SetDestination(goal));
    Frames(1);
    ASSERT_TRUE(a.hasPath());
    ASSERT_TRUE(a.SetDestination(c.to));
    EXPECT_EQ(a.pathPending(), c.searched);
    EXPECT_TRUE(a.hasPath()) << "the path serves until the new one is found";
    EXPECT_TRUE(WalksTo(a, c.to));
    a.gameObject().SetActive(false);
  }
}

TEST_F(NavRefreshTest, ADestinationOffTheMeshIsRefusedAndTheOldOneKept) {
  NavMeshAgent& a = Agent(start);
  ASSERT_TRUE(a.SetDestination(goal));
  Frames(1);
  ScopedLogCapture log;
  EXPECT_FALSE(a.SetDestination({500, 0, 500}));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_FALSE(a.pathPending());
  EXPECT_EQ(a.destination(), goal);
  EXPECT_TRUE(WalksTo(a, goal));
}

TEST_F(NavRefreshTest, ARequestServedThroughTheCorridorGivesUpItsPlaceInTheQueue) {
  NavMeshAgent& a = Agent(start);
  NavMeshAgent& b = Agent({-18, 0, 18});
  ASSERT_TRUE(a.SetDestination(goal));
  Frames(1);
  ASSERT_TRUE(a.hasPath());
  NavMesh::SetPathfindingIterationsPerFrame(1);  // one request started per frame, searched slowly
  ASSERT_TRUE(a.SetDestination({-18, 0, -18}));
  ASSERT_TRUE(b.SetDestination({18, 0, -18}));
  // Back to the old destination, which the corridor still leads to: the waiting search is
  // withdrawn. Asked again for the far point, the agent queues behind the other.
  ASSERT_TRUE(a.SetDestination(goal));
  EXPECT_FALSE(a.pathPending());
  ASSERT_TRUE(a.SetDestination({-18, 0, -18}));
  std::vector<NavMeshAgent*> order;
  for (int f = 0; f < 3000 && order.size() < 2; ++f) {
    Frames(1);
    for (NavMeshAgent* n : {&a, &b})
      if (!n->pathPending() && !Contains(order, n)) order.push_back(n);
  }
  EXPECT_EQ(order, (std::vector<NavMeshAgent*>{&b, &a}));
}

TEST_F(NavRefreshTest, AFollowerOfAMovingTargetKeepsToTheStreetsWithFewSearches) {
  // The target runs along the far side of the block and on round its end; the follower asks
  // for it every second, as the game's followers do.
  NavMeshAgent& a = Agent(start);
  // At 4 m/s: 30 m along the block to x = 18, then 16 m down past its end to z = -6.
  const auto targetAt = [](float t) {
    const float run = std::min(4 * t, 46.0f);
    return run < 30 ? Vector3{-12 + run, 0, 10} : Vector3{18, 0, 10 - (run - 30)};
  };
  Vector3 target = targetAt(0);
  int requests = 0, served = 0;
  for (int f = 0; f < 30 * 14; ++f) {
    target = targetAt(static_cast<float>(f) / 30);
    if (f % 30 == 0) {
      ASSERT_TRUE(a.SetDestination(target));
      ++requests;
    }
    Frames(1);
    served += nav.stats().requestsServed;
    ASSERT_FALSE(InsideBuilding(a.transform().position())) << "frame " << f;
  }
  EXPECT_LT(served, requests / 2) << "most refreshes follow on from the path already held";
  EXPECT_GT(served, 0);
  EXPECT_TRUE(WalksTo(a, target));
}

TEST_F(NavTest, SceneUnloadClearsTheMesh) {
  engine.RegisterScene("city", [&] {
    Building({0, 0, 0}, {4, 4, 4});
    BakeFromScene(settings);
  });
  engine.RegisterScene("empty", [] {});
  engine.LoadScene("city");
  ASSERT_TRUE(NavMesh::isBaked());
  engine.LoadScene("empty");
  EXPECT_FALSE(NavMesh::isBaked());
  EXPECT_EQ(nav.agentCount(), 0);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

/// Walks a crowd through a grid of blocks with triggers on, and sums what can be observed.
std::pair<double, int> RunCrowd() {
  Engine engine;
  PhysicsWorld physics;
  Navigation nav;
  engine.AddModule(physics);
  engine.AddModule(nav);
  int contacts = 0;
  class Counter : public Component {
   public:
    int* count = nullptr;
    void OnTriggerEnter(Collider&) override { ++*count; }
  };
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) {
      Object& b = engine.CreateObject("Block");
      b.transform().SetPosition({i * 8.0f, 0, j * 8.0f});
      b.AddComponent<BoxCollider>().size = {4, 6, 4};
    }
  NavMeshBakeSettings settings;
  settings.boundsMin = {-20, 0, -20};
  settings.boundsMax = {20, 0, 20};
  NavMesh::Bake(settings, FindStaticSolidBoxes(Physics::kAllLayers));
  std::vector<NavMeshAgent*> agents;
  for (int k = 0; k < 200; ++k) {
    Object& o = engine.CreateObject("Walker");
    o.SetLayer(k % 3);
    o.transform().SetPosition({-12.0f + (k % 4) * 8.0f, 0, -18.0f + (k / 4) * 0.7f});
    o.AddComponent<CircleCollider>().isTrigger = true;
    o.AddComponent<Rigidbody>();
    o.AddComponent<Counter>().count = &contacts;
    agents.push_back(&o.AddComponent<NavMeshAgent>());
  }
  for (int f = 0; f < 150; ++f) {
    if (f % 30 == 0)
      for (std::size_t k = 0; k < agents.size(); ++k)
        agents[k]->SetDestination(agents[(k * 7 + f) % agents.size()]->transform().position() + Vector3{0, 0, 3});
    engine.Frame(kFrame);
  }
  double sum = 0;
  for (NavMeshAgent* a : agents) sum += a->transform().position().x * 3 + a->transform().position().z;
  return {sum, contacts};
}

TEST(NavDeterminism, TheSameInputsGiveTheSameCrowdRunAfterRun) {
  const auto first = RunCrowd();
  const auto second = RunCrowd();
  EXPECT_GT(first.second, 0);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine
