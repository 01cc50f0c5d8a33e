// Physics and navigation at crowd scale, side by side with the bare libraries on the same work.
//
// For N agents in groups of 50 (a leader and 49 followers) in a city sized so that the crowd is
// as dense as a full match (500 people in the default city), every measured frame runs:
//   ours   - the followers' re-pathing load (each asks for a path to its moving leader once a
//            second, staggered) and one Navigation update, then one PhysicsWorld step with the
//            game's layer matrix and the dispatch of its trigger events;
//   peers  - the same agents, start points and re-path schedule in a bare dtCrowd (the flags
//            its demo uses: anticipate turns, visibility and topology optimisation, obstacle
//            avoidance of type 3), and a bare b2World with the same bodies (same-group
//            contacts filtered by Box2D's own group index) moved to our agents' positions.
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
  std::vector<int> leaderOf;                   // agent index of each agent's leader (self for leaders)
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
  engine::NavMesh::pathfindingIterationsPerFrame = std::max(500, n);

  // As dense as a full match: 500 people in the 5 x 5 city, so the blocks grow with sqrt(N).
  CityDef def;
  def.blocks = std::max(5, static_cast<int>(std::lround(5.0 * std::sqrt(n / 500.0))));
  const CityInfo city = BuildCity(def);
  for (engine::Transform* t : city.nodes->transform().children()) s.nodes.push_back(t->position());
  for (auto* b : engine::FindObjectsOfType<engine::BoxCollider>()) s.boxes.push_back({b->transform().position(), b->size});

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
      a.stoppingDistance = k == 0 ? 1.0f : 0.5f;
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

void BuildCrowd(CrowdPeer& peer, const Scene& s) {
  peer.crowd = dtAllocCrowd();
  peer.crowd->init(static_cast<int>(s.agents.size()), kLeaderRadius,
                   const_cast<dtNavMesh*>(s.nav->detourMesh()));
  for (std::size_t i = 0; i < s.agents.size(); ++i) {
    dtCrowdAgentParams p{};
    p.radius = kPersonRadius;
    p.height = 1.8f;
    const bool leader = s.leaderOf[i] == static_cast<int>(i);
    p.maxAcceleration = leader ? kLeaderSpeed : 4;
    p.maxSpeed = leader ? kLeaderSpeed : 4;
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 2;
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

void BM_CrowdInCity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene s = BuildScene(n);
  CrowdPeer crowd;
  BuildCrowd(crowd, s);
  Box2DPeer box2d;
  BuildBox2D(box2d, s);
  const dtNavMeshQuery* crowdQuery = crowd.crowd->getNavMeshQuery();
  const dtQueryFilter* crowdFilter = crowd.crowd->getFilter(0);
  const float ext[3] = {4, 4, 4};

  BenchRandom ourRng(11), peerRng(11);
  std::vector<Vector3> ourGoal(s.agents.size()), peerGoal(s.agents.size());
  int frame = 0;
  long frames = 0, events = 0;
  long news = 0, mallocs = 0;
  std::vector<double> navNs, physNs, crowdNs, boxNs, totalNs;
  const std::size_t reserve = static_cast<std::size_t>(state.max_iterations) + 8;
  navNs.reserve(reserve);
  physNs.reserve(reserve);
  crowdNs.reserve(reserve);
  boxNs.reserve(reserve);
  totalNs.reserve(reserve);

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

    if (oursOnly) return std::chrono::duration<double>(t2 - t0).count();
    // The bare crowd: the same schedule on its own agents.
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      const int leader = s.leaderOf[i];
      if (leader != static_cast<int>(i)) continue;
      const float* p = crowd.crowd->getAgent(crowd.ids[i])->npos;
      if (frame == 1 || std::hypot(p[0] - peerGoal[i].x, p[2] - peerGoal[i].z) < 4.0f) {
        peerGoal[i] = s.nodes[static_cast<std::size_t>(peerRng.Index(static_cast<int>(s.nodes.size())))];
        const float goal[3] = {peerGoal[i].x, peerGoal[i].y, peerGoal[i].z};
        float nearest[3];
        dtPolyRef ref = 0;
        crowdQuery->findNearestPoly(goal, ext, crowdFilter, &ref, nearest);
        crowd.crowd->requestMoveTarget(crowd.ids[i], ref, nearest);
      }
    }
    const auto t3 = Clock::now();
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      const int leader = s.leaderOf[i];
      if (leader == static_cast<int>(i) || (frame + static_cast<int>(i)) % kRepathFrames != 0) continue;
      const dtCrowdAgent* me = crowd.crowd->getAgent(crowd.ids[i]);
      const float* lp = crowd.crowd->getAgent(crowd.ids[static_cast<std::size_t>(leader)])->npos;
      const float d = std::hypot(me->npos[0] - lp[0], me->npos[2] - lp[2]);
      dtCrowdAgentParams p = me->params;
      p.maxSpeed = p.maxAcceleration = ChaseSpeed(d);
      crowd.crowd->updateAgentParameters(crowd.ids[i], &p);
      float nearest[3];
      dtPolyRef ref = 0;
      crowdQuery->findNearestPoly(lp, ext, crowdFilter, &ref, nearest);
      crowd.crowd->requestMoveTarget(crowd.ids[i], ref, nearest);
    }
    crowd.crowd->update(kFrameDt, nullptr);
    const auto t4 = Clock::now();

    // The bare Box2D step, its bodies sent by velocity to where our agents now are (as our
    // world moves them; a teleport only for long jumps).
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      const Vector3 p = s.transforms[i]->position();
      const b2Vec2 delta = b2Vec2(p.x, p.z) - box2d.bodies[i]->GetPosition();
      if (delta.LengthSquared() > 1.0f) box2d.bodies[i]->SetTransform(b2Vec2(p.x, p.z), 0);
      else box2d.bodies[i]->SetLinearVelocity((1.0f / kStepDt) * delta);
    }
    box2d.world->Step(kStepDt, 4, 2);
    const auto t5 = Clock::now();

    if (measure) {
      crowdNs.push_back(ns(t4 - t3).count());
      boxNs.push_back(ns(t5 - t4).count());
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
  const double nav = Median(navNs), phys = Median(physNs), peerCrowd = Median(crowdNs), peerBox = Median(boxNs);
  state.counters["ours_total_ms"] = Median(totalNs) / 1e6;
  state.counters["ours_total_ns_agent"] = Median(totalNs) / agents;
  state.counters["ours_nav_ns_agent"] = nav / agents;
  state.counters["ours_phys_ns_agent"] = phys / agents;
  state.counters["crowd_ns_agent"] = peerCrowd / agents;
  state.counters["box2d_ns_agent"] = peerBox / agents;
  state.counters["nav_vs_crowd"] = peerCrowd > 0 ? nav / peerCrowd : 0;
  state.counters["phys_vs_box2d"] = peerBox > 0 ? phys / peerBox : 0;
  state.counters["new_per_frame"] = static_cast<double>(news) / static_cast<double>(std::max(1L, frames));
  state.counters["malloc_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(std::max(1L, frames));
  state.counters["events_per_step"] = static_cast<double>(events) / static_cast<double>(std::max(1L, frames + 60));
  state.counters["paths_waiting"] = s.nav->stats().requestsWaiting;
  state.counters["polys"] = s.nav->polygonCount();
}

}  // namespace

BENCHMARK(BM_CrowdInCity)->Arg(500)->Arg(2000)->Arg(5000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdInCity)->Arg(20000)->Iterations(90)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
