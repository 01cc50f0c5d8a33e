// Agents sent to one point spread round it instead of piling onto it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/nav/separation.h"

namespace engine {
namespace {

/// The smallest distance between two of the agents, on the ground.
float Closest(const std::vector<NavMeshAgent*>& agents) {
  float best = 1e9f;
  for (std::size_t i = 0; i < agents.size(); ++i)
    for (std::size_t j = i + 1; j < agents.size(); ++j) {
      Vector3 d = agents[i]->transform().position() - agents[j]->transform().position();
      d.y = 0;
      best = std::min(best, d.magnitude());
    }
  return best;
}

float CrowdAt(bool avoidOthers) {
  Engine engine;
  Log::SetStderr(false);
  Navigation nav;
  engine.AddModule(nav);
  NavMeshBakeSettings settings;
  settings.boundsMin = {-15, 0, -15};
  settings.boundsMax = {15, 0, 15};
  EXPECT_TRUE(NavMesh::Bake(settings, {}));
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 12; ++i) {
    Object& o = engine.CreateObject("Agent");
    o.transform().SetPosition(
        {-10.0f + static_cast<float>(i % 4) * 1.5f, 0, -10.0f + static_cast<float>(i / 4) * 1.5f});
    auto& a = o.AddComponent<NavMeshAgent>();
    a.radius = 0.4f;
    a.speed = 5;
    a.acceleration = 10;
    a.avoidOthers = avoidOthers;
    agents.push_back(&a);
  }
  engine.Frame(1.0f / 30);
  for (NavMeshAgent* a : agents) a->SetDestination({5, 0, 5});
  for (int f = 0; f < 300; ++f) engine.Frame(1.0f / 30);
  Log::SetStderr(true);
  return Closest(agents);
}

TEST(Separation, AgentsHeadingForOnePointKeepTheirRadiiClear) {
  EXPECT_LT(CrowdAt(false), 0.1f) << "without it they end on the same spot";
  EXPECT_GT(CrowdAt(true), 0.6f) << "two radii are 0.8 m; a little squeeze is allowed";
}

TEST(Separation, BodiesOnTheSameSpotPartAndAStoppedOneIsNotPushed) {
  std::vector<Separation::Body> bodies = {
      {0, 0, 0.5f, true, true}, {0, 0, 0.5f, true, true}, {0.3f, 0, 0.5f, true, false}, {9, 9, 0.5f, true, true}};
  Separation sep;
  sep.Build(bodies);
  const Vector3 a = sep.Push(0, 1, 10), b = sep.Push(1, 1, 10);
  EXPECT_GT(a.magnitude(), 0.1f);
  EXPECT_GT(b.magnitude(), 0.1f);
  EXPECT_EQ(sep.Push(2, 1, 10), Vector3{}) << "a stopped body stays put";
  EXPECT_EQ(sep.Push(3, 1, 10), Vector3{}) << "nobody near it";
  EXPECT_LE(sep.Push(0, 1, 0.05f).magnitude(), 0.05f + 1e-6f) << "the push is capped";
}

TEST(Separation, ABodyIsPushedByItsFirstSixOverlapsAmongItsFirstSixteenNeighbours) {
  // Every body in one grid cell, where the grid keeps them in the order of their indices: `far`
  // specks out of reach first, then `near` bodies overlapping the pushed one, each nearer its
  // right side than the last; the pushed one is filed at `self` among them. Its push is the sum
  // of the first `pushers` overlaps: at most six, and only among the first sixteen it examines.
  struct Case {
    int far, near, self, pushers;
  };
  const Case cases[] = {
      {0, 3, 0, 3}, {0, 9, 4, 6}, {3, 4, 2, 4}, {14, 5, 19, 2}, {13, 6, 5, 3}, {16, 3, 0, 0}, {5, 2, 7, 2},
  };
  constexpr float kRadius = 0.3f, kGap = 0.04f;
  for (const Case& c : cases) {
    std::vector<Separation::Body> bodies;
    for (int k = 0; k < c.far; ++k) bodies.push_back({0.5f, 0.9f, 0.01f, true, true});
    for (int k = 0; k < c.near; ++k)
      bodies.push_back({0.5f + kGap * static_cast<float>(k + 1), 0.5f, kRadius, true, true});
    bodies.insert(bodies.begin() + c.self, Separation::Body{0.5f, 0.5f, kRadius, true, true});
    Separation sep;
    sep.Build(bodies);
    float want = 0;
    for (int k = 0; k < c.pushers; ++k) want -= (2 * kRadius - kGap * static_cast<float>(k + 1)) * 0.5f;
    const Vector3 got = sep.Push(c.self, 1, 100);
    EXPECT_NEAR(got.x, want, 1e-5f) << c.far << " far, " << c.near << " near, filed at " << c.self;
    EXPECT_EQ(got.z, 0.0f);
  }
}

}  // namespace
}  // namespace engine
