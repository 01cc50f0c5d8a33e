// Physics and navigation at crowd scale, side by side with the bare libraries on the same work.
//
// For N agents in groups of 50 (a leader and 49 followers) in a city sized so that the crowd is
// as dense as a full match (500 people in the default city), every measured frame runs:
//   ours   - the followers' re-pathing load (each asks for a path to its moving leader once a
//            second, staggered) and one Navigation update, then one PhysicsWorld step with the
//            game's layer matrix and the dispatch of its trigger events;
//   peers  - the same agents, start points and re-path schedule in two bare dtCrowds:
//              "with avoidance": the flags its demo uses (anticipate turns, visibility and
//              topology optimisation, obstacle avoidance of type 3, a 4.8 m neighbour range),
//              more work than ours does;
//              "like for like": separation and anticipated turns only, a neighbour range of
//              4 radii, the job ours does;
//            a bare b2World with the same bodies (same-group contacts filtered by Box2D's own
//            group index) moved to our agents' positions, only its Step timed; and a bare
//            b2DynamicTree broad phase with the same circle tests and begin events, the least
//            a physics layer can do for this job.
// The mean follower-to-leader gap of each navigation shows that they do the same job.
// Reported per frame, as medians over the measured frames: ns per agent for each part, the
// ratios ours / peer, heap allocations of ours (replaced operator new, and every malloc, which
// Box2D and Detour use), trigger events per step and the path queue. The path budget is the
// game's 500 iterations for 500 people, and as much per person for larger crowds.
// THRONG_BENCH_OURS_ONLY=1 skips the peers (for profiling ours alone).
//
// One physics step per frame is measured; at the game's 30 frames per second the engine runs
// 1.67 steps per frame on average.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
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
#include "game/scenes/city.h"
#include "game/scenes/layers.h"

// ---------------------------------------------------------------------------------------------
// Allocation counting: every operator new, and every malloc of the process (libraries included).

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_news{0};
std::atomic<long> g_mallocs{0};
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t s) {
  if (g_counting.load(std::memory_order_relaxed)) g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, s);
}
void* realloc(void* p, std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Vector3;
using Clock = std::chrono::steady_clock;

constexpr int kGroupSize = 50;
constexpr float kFrameDt = 1.0f / 30.0f;
constexpr float kStepDt = 0.02f;
constexpr int kRepathFrames = 30;  // once a second at 30 frames per second
constexpr float kPersonRadius = 0.4f;
constexpr float kLeaderRadius = 0.6f;
constexpr float kLeaderSpeed = 10.0f;

/// Same numbers in every run, without touching the engine's generator.
struct BenchRandom {
  std::uint32_t s;
  explicit BenchRandom(std::uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
  float Value() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  int Index(int n) { return std::min(n - 1, static_cast<int>(Value() * static_cast<float>(n))); }
};

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

/// The follower's speed and acceleration: grows with the distance to its leader.
float ChaseSpeed(float d) { return d / 20.0f * 14.0f + 2.0f; }

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Scene {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::Navigation> nav;
  std::vector<Vector3> nodes;
  std::vector<engine::Transform*> transforms;  // every agent, leaders first in each group
  std::vector<engine::NavMeshAgent*> agents;
  std::vector<int> leaderOf;  // agent index of each agent's leader (self for leaders)
  std::vector<int> groupOf;
  std::vector<std::pair<Vector3, Vector3>> boxes;  // building centre and size
};

Scene BuildScene(int n) {
  Scene s;
  s.engine = std::make_unique<engine::Engine>();
  engine::PhysicsWorldDef pd;
  pd.capacity = n + 4096;
  s.physics = std::make_unique<engine::PhysicsWorld>(pd);
  engine::NavigationDef nd;
  nd.capacity = n;
  s.nav = std::make_unique<engine::Navigation>(nd);
  s.engine->AddModule(*s.physics);
  s.engine->AddModule(*s.nav);
  engine::Log::SetStderr(false);
  layers::ConfigureCollisionMatrix();
  // The game's budget is 500 iterations for its 500 people; larger crowds get the same budget
  // per person, or the followers' once-a-second re-paths could not all be served.
  engine::NavMesh::SetPathfindingIterationsPerFrame(std::max(500, n));

  // As dense as a full match: 500 people in the 5 x 5 city, so the blocks grow with sqrt(N).
  CityDef def;
  def.blocks = std::max(5, static_cast<int>(std::lround(5.0 * std::sqrt(n / 500.0))));
  const CityInfo city = BuildCity(def);
  for (engine::Transform* t : city.nodes->transform().children()) s.nodes.push_back(t->position());
  for (auto* b : engine::FindObjectsOfType<engine::BoxCollider>())
    s.boxes.push_back({b->transform().position(), b->size});

  BenchRandom rng(7);
  const int groups = (n + kGroupSize - 1) / kGroupSize;
  for (int g = 0; g < groups; ++g) {
    const Vector3 home = s.nodes[static_cast<std::size_t>(rng.Index(static_cast<int>(s.nodes.size())))];
    const int leader = static_cast<int>(s.agents.size());
    for (int k = 0; k < kGroupSize && static_cast<int>(s.agents.size()) < n; ++k) {
      Vector3 at = home;
      if (k > 0) {
        engine::NavMeshHit hit;
        const Vector3 want{home.x + (rng.Value() - 0.5f) * 10, 0, home.z + (rng.Value() - 0.5f) * 10};
        if (engine::NavMesh::SamplePosition(want, hit, 3.0f)) at = hit.position;
      }
      engine::Object& o = engine::CreateObject(k == 0 ? "Leader" : "Follower");
      o.tag = "Followers";
      o.SetLayer(k == 0 ? layers::kLeader : layers::kFirstGroup + g % layers::kMaxGroups);
      o.transform().SetPosition(at);
      auto& c = o.AddComponent<engine::CircleCollider>();
      c.isTrigger = true;
      c.radius = k == 0 ? kLeaderRadius : kPersonRadius;
      o.AddComponent<engine::Rigidbody>();
      auto& a = o.AddComponent<engine::NavMeshAgent>();
      a.radius = kPersonRadius;
      a.speed = k == 0 ? kLeaderSpeed : 4;
      a.acceleration = k == 0 ? kLeaderSpeed : 4;
      // The game's person template: followers run right up to where the leader was, unbraked.
      a.stoppingDistance = k == 0 ? 1.0f : 0.0f;
      a.autoBraking = k == 0;
      a.updateRotation = k == 0;  // followers face their leader's way, not their own (the game's steering)
      s.transforms.push_back(&o.transform());
      s.agents.push_back(&a);
      s.leaderOf.push_back(leader);
      s.groupOf.push_back(g);
    }
  }
  return s;
}

/// The bare dtCrowd with the same agents and the same start points.
struct CrowdPeer {
  dtCrowd* crowd = nullptr;
  std::vector<int> ids;
  ~CrowdPeer() { dtFreeCrowd(crowd); }
};

/// How a bare dtCrowd steers: the demo's full set, or only what our navigation does.
enum class CrowdFlags { WithAvoidance, LikeForLike };

void BuildCrowd(CrowdPeer& peer, const Scene& s, CrowdFlags flags) {
  peer.crowd = dtAllocCrowd();
  peer.crowd->init(static_cast<int>(s.agents.size()), kLeaderRadius, const_cast<dtNavMesh*>(s.nav->detourMesh()));
  for (std::size_t i = 0; i < s.agents.size(); ++i) {
    dtCrowdAgentParams p{};
    p.radius = kPersonRadius;
    p.height = 1.8f;
    const bool leader = s.leaderOf[i] == static_cast<int>(i);
    p.maxAcceleration = leader ? kLeaderSpeed : 4;
    p.maxSpeed = leader ? kLeaderSpeed : 4;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    if (flags == CrowdFlags::WithAvoidance) {
      p.collisionQueryRange = p.radius * 12;
      p.updateFlags =
          DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
      p.obstacleAvoidanceType = 3;
    } else {
      // Ours pushes neighbours apart within a few radii and follows the corridor's corners.
      p.collisionQueryRange = p.radius * 4;
      p.updateFlags = DT_CROWD_SEPARATION | DT_CROWD_ANTICIPATE_TURNS;
    }
    const Vector3 at = s.transforms[i]->position();
    const float pos[3] = {at.x, at.y, at.z};
    peer.ids.push_back(peer.crowd->addAgent(pos, &p));
  }
}

/// The bare b2World: the same buildings and one dynamic sensor circle per agent.
struct Box2DPeer {
  std::unique_ptr<b2World> world;
  std::vector<b2Body*> bodies;
  struct Counter : b2ContactListener {
    int begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
  } counter;
};

void BuildBox2D(Box2DPeer& peer, const Scene& s) {
  peer.world = std::make_unique<b2World>(b2Vec2(0, 0));
  peer.world->SetAllowSleeping(false);
  peer.world->SetContinuousPhysics(false);
  peer.world->SetContactListener(&peer.counter);
  for (const auto& [c, size] : s.boxes) {
    b2BodyDef bd;
    bd.position.Set(c.x, c.z);
    b2Body* b = peer.world->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(size.x / 2, size.z / 2);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.filter.categoryBits = 1;  // buildings touch nobody in the crowd, as in the game's matrix
    fd.filter.maskBits = 0;
    b->CreateFixture(&fd);
  }
  for (std::size_t i = 0; i < s.agents.size(); ++i) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.fixedRotation = true;
    bd.gravityScale = 0;
    const Vector3 at = s.transforms[i]->position();
    bd.position.Set(at.x, at.z);
    b2Body* b = peer.world->CreateBody(&bd);
    b2CircleShape circle;
    const bool leader = s.leaderOf[i] == static_cast<int>(i);
    circle.m_radius = leader ? kLeaderRadius : kPersonRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.isSensor = true;
    fd.density = 1;
    // Members of one group never touch; leaders do not touch leaders.
    fd.filter.groupIndex = static_cast<int16>(leader ? -30000 : -(1 + s.groupOf[i] % 10));
    b->CreateFixture(&fd);
    peer.bodies.push_back(b);
  }
}

/// A bare broad phase: one fat box per agent in a b2DynamicTree, moved each step, queried with
/// each agent's own box, an exact circle test for each candidate, the same filter as the
/// b2World's, and begin events from the sorted list of touching pairs against the last one.
struct TreePeer {
  b2DynamicTree tree;
  std::vector<int32> proxies;
  std::vector<b2Vec2> last;
  std::vector<float> radius;
  std::vector<int> filter;  // equal keys never touch
  std::vector<std::uint64_t> pairs, previous;
  long begins = 0;

  static b2AABB Box(b2Vec2 p, float r) {
    b2AABB box;
    box.lowerBound = p - b2Vec2(r, r);
    box.upperBound = p + b2Vec2(r, r);
    return box;
  }

  void Build(const Scene& s) {
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      const bool leader = s.leaderOf[i] == static_cast<int>(i);
      const Vector3 at = s.transforms[i]->position();
      radius.push_back(leader ? kLeaderRadius : kPersonRadius);
      filter.push_back(leader ? -30000 : -(1 + s.groupOf[i] % 10));
      last.push_back({at.x, at.z});
      proxies.push_back(
          tree.CreateProxy(Box(last.back(), radius.back()), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))));
    }
    pairs.reserve(s.agents.size() * 4);
    previous.reserve(s.agents.size() * 4);
  }

  struct Query {
    TreePeer* peer;
    std::size_t self;
    bool QueryCallback(int32 proxy) {
      const auto other = reinterpret_cast<std::uintptr_t>(peer->tree.GetUserData(proxy));
      if (other <= self || peer->filter[other] == peer->filter[self]) return true;
      const float reach = peer->radius[self] + peer->radius[other];
      if (b2DistanceSquared(peer->last[self], peer->last[other]) < reach * reach)
        peer->pairs.push_back(static_cast<std::uint64_t>(self) << 32 | other);
      return true;
    }
  };

  /// One step at `positions`; the begin events are added to `begins`.
  void Step(const std::vector<b2Vec2>& positions) {
    for (std::size_t i = 0; i < proxies.size(); ++i) {
      const b2Vec2 d = positions[i] - last[i];
      last[i] = positions[i];
      tree.MoveProxy(proxies[i], Box(positions[i], radius[i]), d);
    }
    std::swap(pairs, previous);
    pairs.clear();
    for (std::size_t i = 0; i < proxies.size(); ++i) {
      Query q{this, i};
      tree.Query(&q, Box(last[i], radius[i]));
    }
    std::sort(pairs.begin(), pairs.end());
    // Pairs touching now that did not touch at the last step.
    std::size_t j = 0;
    for (const std::uint64_t pair : pairs) {
      while (j < previous.size() && previous[j] < pair) ++j;
      if (j == previous.size() || previous[j] != pair) ++begins;
    }
  }
};

/// Mean distance from each follower to its leader.
template <class PositionOf>
double MeanGap(const Scene& s, PositionOf position) {
  double sum = 0;
  int followers = 0;
  for (std::size_t i = 0; i < s.agents.size(); ++i) {
    const auto leader = static_cast<std::size_t>(s.leaderOf[i]);
    if (leader == i) continue;
    const Vector3 a = position(i), b = position(leader);
    sum += std::hypot(a.x - b.x, a.z - b.z);
    ++followers;
  }
  return followers ? sum / followers : 0;
}

void BM_CrowdInCity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene s = BuildScene(n);
  struct CrowdSide {
    CrowdPeer peer;
    BenchRandom rng{11};
    std::vector<Vector3> goal;
    std::vector<double> ns;
    double gapSum = 0;
  };
  CrowdSide avoid, alike;
  BuildCrowd(avoid.peer, s, CrowdFlags::WithAvoidance);
  BuildCrowd(alike.peer, s, CrowdFlags::LikeForLike);
  Box2DPeer box2d;
  BuildBox2D(box2d, s);
  TreePeer tree;
  tree.Build(s);
  std::vector<b2Vec2> positions(s.agents.size());
  const float ext[3] = {4, 4, 4};

  BenchRandom ourRng(11);
  std::vector<Vector3> ourGoal(s.agents.size());
  avoid.goal.resize(s.agents.size());
  alike.goal.resize(s.agents.size());
  double ourGapSum = 0;
  int frame = 0;
  long frames = 0, events = 0;
  long news = 0, mallocs = 0;
  std::vector<double> navNs, physNs, boxNs, treeNs, totalNs;
  const std::size_t reserve = static_cast<std::size_t>(state.max_iterations) + 8;
  for (auto* v : {&navNs, &physNs, &boxNs, &treeNs, &totalNs, &avoid.ns, &alike.ns}) v->reserve(reserve);

  // THRONG_BENCH_OURS_ONLY=1 skips the peers, for profiling our layers alone.
  const bool oursOnly = std::getenv("THRONG_BENCH_OURS_ONLY") != nullptr;
  auto runFrame = [&](bool measure) {
    ++frame;
    // Game side of ours (not timed): leaders pick a new node when they reach theirs, followers
    // run at a speed that grows with the distance to their leader.
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      engine::NavMeshAgent& a = *s.agents[i];
      const int leader = s.leaderOf[i];
      if (leader == static_cast<int>(i)) {
        if (frame == 1 || Flat(s.transforms[i]->position(), ourGoal[i]) < 4.0f) {
          ourGoal[i] = s.nodes[static_cast<std::size_t>(ourRng.Index(static_cast<int>(s.nodes.size())))];
          a.SetDestination(ourGoal[i]);
        }
      } else {
        const float d = Flat(s.transforms[i]->position(), s.transforms[static_cast<std::size_t>(leader)]->position());
        a.speed = a.acceleration = ChaseSpeed(d);
      }
    }
    if (measure) g_counting = true;
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      const int leader = s.leaderOf[i];
      if (leader != static_cast<int>(i) && (frame + static_cast<int>(i)) % kRepathFrames == 0)
        s.agents[i]->SetDestination(s.transforms[static_cast<std::size_t>(leader)]->position());
    }
    s.nav->Update(kFrameDt);
    const auto t1 = Clock::now();
    s.physics->OnPhysicsStep(kStepDt);
    s.physics->OnAfterPhysicsStep();
    const auto t2 = Clock::now();
    g_counting = false;
    events += s.physics->lastStepEventCount();
    using ns = std::chrono::duration<double, std::nano>;
    if (measure) {
      navNs.push_back(ns(t1 - t0).count());
      physNs.push_back(ns(t2 - t1).count());
      totalNs.push_back(ns(t2 - t0).count());
      ++frames;
    }

    if (measure) ourGapSum += MeanGap(s, [&](std::size_t i) { return s.transforms[i]->position(); });
    if (oursOnly) return std::chrono::duration<double>(t2 - t0).count();

    // Each bare crowd: the same schedule on its own agents; only its own calls are timed.
    for (CrowdSide* side : {&avoid, &alike}) {
      dtCrowd& crowd = *side->peer.crowd;
      const std::vector<int>& ids = side->peer.ids;
      const dtNavMeshQuery* query = crowd.getNavMeshQuery();
      const dtQueryFilter* filter = crowd.getFilter(0);
      for (std::size_t i = 0; i < s.agents.size(); ++i) {
        const int leader = s.leaderOf[i];
        if (leader != static_cast<int>(i)) continue;
        const float* p = crowd.getAgent(ids[i])->npos;
        Vector3& goal = side->goal[i];
        if (frame == 1 || std::hypot(p[0] - goal.x, p[2] - goal.z) < 4.0f) {
          goal = s.nodes[static_cast<std::size_t>(side->rng.Index(static_cast<int>(s.nodes.size())))];
          const float target[3] = {goal.x, goal.y, goal.z};
          float nearest[3];
          dtPolyRef ref = 0;
          query->findNearestPoly(target, ext, filter, &ref, nearest);
          crowd.requestMoveTarget(ids[i], ref, nearest);
        }
      }
      const auto c0 = Clock::now();
      for (std::size_t i = 0; i < s.agents.size(); ++i) {
        const int leader = s.leaderOf[i];
        if (leader == static_cast<int>(i) || (frame + static_cast<int>(i)) % kRepathFrames != 0) continue;
        const dtCrowdAgent* me = crowd.getAgent(ids[i]);
        const float* lp = crowd.getAgent(ids[static_cast<std::size_t>(leader)])->npos;
        const float d = std::hypot(me->npos[0] - lp[0], me->npos[2] - lp[2]);
        dtCrowdAgentParams p = me->params;
        p.maxSpeed = p.maxAcceleration = ChaseSpeed(d);
        crowd.updateAgentParameters(ids[i], &p);
        float nearest[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(lp, ext, filter, &ref, nearest);
        crowd.requestMoveTarget(ids[i], ref, nearest);
      }
      crowd.update(kFrameDt, nullptr);
      const auto c1 = Clock::now();
      if (measure) {
        side->ns.push_back(ns(c1 - c0).count());
        side->gapSum += MeanGap(s, [&](std::size_t i) {
          const float* p = crowd.getAgent(ids[i])->npos;
          return Vector3{p[0], p[1], p[2]};
        });
      }
    }

    // The bare Box2D step, its bodies sent by velocity to where our agents now are (as our
    // world moves them; a teleport only for long jumps). Only the Step is timed.
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      const Vector3 p = s.transforms[i]->position();
      positions[i] = {p.x, p.z};
      const b2Vec2 delta = positions[i] - box2d.bodies[i]->GetPosition();
      if (delta.LengthSquared() > 1.0f) box2d.bodies[i]->SetTransform(positions[i], 0);
      else box2d.bodies[i]->SetLinearVelocity((1.0f / kStepDt) * delta);
    }
    const auto b0 = Clock::now();
    box2d.world->Step(kStepDt, 4, 2);
    const auto b1 = Clock::now();
    tree.Step(positions);
    const auto b2 = Clock::now();

    if (measure) {
      boxNs.push_back(ns(b1 - b0).count());
      treeNs.push_back(ns(b2 - b1).count());
    }
    return std::chrono::duration<double>(t2 - t0).count();
  };

  // Two seconds to let the groups gather and every follower hold a path.
  for (int i = 0; i < 60; ++i) runFrame(false);
  g_news = 0;
  g_mallocs = 0;
  for (auto _ : state) state.SetIterationTime(runFrame(true));
  news = g_news;
  mallocs = g_mallocs;

  const double agents = static_cast<double>(n);
  const double nav = Median(navNs), phys = Median(physNs), peerBox = Median(boxNs), peerTree = Median(treeNs);
  const double crowdAvoid = Median(avoid.ns), crowdAlike = Median(alike.ns);
  const double measured = static_cast<double>(std::max(1L, frames));
  auto ratio = [](double ours, double peer) { return peer > 0 ? ours / peer : 0; };
  state.counters["ours_total_ms"] = Median(totalNs) / 1e6;
  state.counters["ours_total_ns_agent"] = Median(totalNs) / agents;
  state.counters["ours_nav_ns_agent"] = nav / agents;
  state.counters["ours_phys_ns_agent"] = phys / agents;
  state.counters["crowd_avoid_ns_agent"] = crowdAvoid / agents;
  state.counters["crowd_alike_ns_agent"] = crowdAlike / agents;
  state.counters["box2d_step_ns_agent"] = peerBox / agents;
  state.counters["tree_ns_agent"] = peerTree / agents;
  state.counters["nav_vs_crowd_avoid"] = ratio(nav, crowdAvoid);
  state.counters["nav_vs_crowd_alike"] = ratio(nav, crowdAlike);
  state.counters["phys_vs_box2d_step"] = ratio(phys, peerBox);
  state.counters["phys_vs_tree"] = ratio(phys, peerTree);
  // The same job: how far behind its leader a follower runs, on average, in metres.
  state.counters["ours_gap_m"] = ourGapSum / measured;
  state.counters["crowd_avoid_gap_m"] = avoid.gapSum / measured;
  state.counters["crowd_alike_gap_m"] = alike.gapSum / measured;
  state.counters["box2d_begins_per_step"] =
      static_cast<double>(box2d.counter.begins) / static_cast<double>(frames + 60);
  state.counters["tree_begins_per_step"] = static_cast<double>(tree.begins) / static_cast<double>(frames + 60);
  state.counters["new_per_frame"] = static_cast<double>(news) / static_cast<double>(std::max(1L, frames));
  state.counters["malloc_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(std::max(1L, frames));
  state.counters["events_per_step"] = static_cast<double>(events) / static_cast<double>(std::max(1L, frames + 60));
  state.counters["paths_waiting"] = s.nav->stats().requestsWaiting;
  state.counters["polys"] = s.nav->polygonCount();
}

}  // namespace

BENCHMARK(BM_CrowdInCity)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdInCity)->Arg(20000)->Iterations(90)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
