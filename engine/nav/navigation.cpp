#include "engine/nav/navigation.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefetch.h"
#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_bake.h"
#include "engine/nav/nav_mesh_load.h"
#include "engine/nav/navigation_impl.h"
#include "engine/nav/poly_lookup.h"

namespace engine {
namespace {

constexpr int kMaxCorners = 4;
constexpr int kCornerMaxAge = 15;  // frames a kept corner is trusted at most
constexpr float kArriveEpsilon = 0.05f;
// The box in which an agent looks for the mesh under it: twice its radius across, one and a
// half times its height up and down (no smaller than kMinQuerySize), so an agent placed a
// little off the mesh, or on a step, still finds the polygon it stands on.
constexpr float kQueryRadii = 2.0f;
constexpr float kQueryHeights = 1.5f;
constexpr float kMinQuerySize = 0.1f;
// Neighbours' overlap an agent moves out of per push (0..1), and the smallest push allowed to
// a slow agent.
constexpr float kSeparationStrength = 0.7f;
constexpr float kMinSeparationStep = 0.05f;

Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }
void FromVector(Vector3 v, float* p) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}
float FlatDistance(const float* a, const float* b) {
  const float dx = b[0] - a[0], dz = b[2] - a[2];
  return std::sqrt(dx * dx + dz * dz);
}

/// Whether sqrt(`sq`) > `limit`, with the root (then in `length`) taken only where the answer
/// needs it: below limit² by more than the rounding of either, the root cannot exceed the limit,
/// so the answer is the same to the bit as taking it.
bool Exceeds(float sq, float limit, float& length) {
  constexpr float kClearlyBelow = 1.0f - 1.0f / (1 << 20);
  if (limit > 0 && sq < limit * limit * kClearlyBelow) return false;
  length = std::sqrt(sq);
  return length > limit;
}

std::string Describe(Vector3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Impl: slots, placement, requests

Navigation::Impl::Impl(const NavigationDef& d) : def(d) {
  def.maxPathPolygons = std::max(8, def.maxPathPolygons);
  def.maxSearchNodes = std::clamp(def.maxSearchNodes, 64, 65535);
  slots.reserve(static_cast<std::size_t>(std::max(16, def.capacity)));
  scheduler.Reserve(std::max(16, def.capacity), def.maxPathPolygons);
}

Navigation::Impl::~Impl() { DropMesh(); }

int Navigation::Impl::Add(NavMeshAgent& a) {
  int slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<int>(slots.size());
    slots.emplace_back();
    slots.back().corridor = std::make_unique<PathCorridor>(def.maxPathPolygons);
    scheduler.Reserve(static_cast<int>(slots.size()), def.maxPathPolygons);
    // Room for every slot to come free, so a removal in the middle of a match allocates nothing.
    freeSlots.reserve(slots.capacity());
  }
  AgentSlot& s = slots[static_cast<std::size_t>(slot)];
  const std::uint32_t ticket = s.ticket + 1;
  std::unique_ptr<PathCorridor> corridor = std::move(s.corridor);
  s = AgentSlot{};
  s.corridor = std::move(corridor);
  s.pathBuffer = s.corridor->pathBuffer();
  s.portalBuffer = s.corridor->portalBuffer();
  s.ticket = ticket;
  s.agent = &a;
  s.object = &a.gameObject();
  s.corridor->Reset(0, s.pos);
  ++liveCount;
  return slot;
}

void Navigation::Impl::Remove(int slot) {
  AgentSlot& s = slots[static_cast<std::size_t>(slot)];
  s.agent = nullptr;
  s.queued = false;
  ++s.ticket;
  freeSlots.push_back(slot);
  --liveCount;
}

Vector3 Navigation::Impl::Extents(const AgentSlot& s) const {
  const float r = std::max(kMinQuerySize, s.agent->radius);
  const float h = std::max(kMinQuerySize, s.agent->height);
  return {kQueryRadii * r, kQueryHeights * h, kQueryRadii * r};
}

bool Navigation::Impl::Place(AgentSlot& s, Vector3 p) {
  s.meshVersion = meshVersion;
  s.lastWritten = p;
  s.onMesh = false;
  s.hasCorridor = false;
  s.arrived = false;
  s.cornerValid = false;
  s.velocity = {};
  FromVector(p, s.pos);
  s.corridor->Reset(0, s.pos);
  if (!query) return false;
  float center[3], ext[3], nearest[3];
  FromVector(p, center);
  FromVector(Extents(s), ext);
  dtPolyRef ref = 0;
  query->findNearestPoly(center, ext, &filter, &ref, nearest);
  if (!ref) {
    if (!s.warnedOff)
      Log::Warning("NavMeshAgent '" + s.agent->name() + "' is not close enough to the navigation mesh at " +
                   Describe(p));
    s.warnedOff = true;
    return false;
  }
  dtVcopy(s.pos, nearest);
  s.corridor->Reset(ref, nearest);
  s.onMesh = true;
  const Vector3 placed = ToVector(nearest);
  if ((placed - p).sqrMagnitude() > 1e-8f) s.agent->transform().SetPosition(placed);
  s.lastWritten = s.agent->transform().position();
  // A destination from before (or from an older mesh) is searched again.
  if (s.hasDestination) RequestPath(s, s.destination);
  return true;
}

bool Navigation::Impl::RequestPath(AgentSlot& s, Vector3 target) {
  if (!s.onMesh) {
    if (!s.warnedOff)
      Log::Warning("NavMeshAgent '" + s.agent->name() + "': SetDestination needs an agent on the navigation mesh");
    s.warnedOff = true;
    return false;
  }
  float center[3], nearest[3];
  const float ext[3] = {4, 4, 4};
  FromVector(target, center);
  // A refreshed destination is nearly always over the last one's polygon or a neighbour of it.
  const dtPolyRef ref = FindNearestPolyFrom(*query, filter, s.hasDestination ? s.targetRef : 0, center, ext, nearest);
  if (!ref) {
    if (!s.warnedTarget)
      Log::Warning("NavMeshAgent '" + s.agent->name() + "': destination " + Describe(target) +
                   " is not near the navigation mesh");
    s.warnedTarget = true;
    return false;
  }
  s.destination = target;
  s.hasDestination = true;
  s.targetRef = ref;
  dtVcopy(s.target, nearest);
  // A target that moved along the corridor, or just past its end, needs no search; a request
  // still waiting for an older target is withdrawn.
  if (s.LeadCorridorToTarget(*mesh, filter, scheduler.scratch())) {
    if (s.queued) ++s.ticket;
    s.queued = false;
    return true;
  }
  if (!s.queued) {
    s.queued = true;
    const int slot = static_cast<int>(&s - slots.data());
    scheduler.Enqueue(slot, s.ticket, frame);
  }
  return true;
}

void Navigation::Impl::DropMesh() {
  if (query) dtFreeNavMeshQuery(query);
  if (mesh) dtFreeNavMesh(mesh);
  query = nullptr;
  mesh = nullptr;
}

void Navigation::Impl::AfterMeshChange() {
  ++meshVersion;
  scheduler.Clear();
  for (AgentSlot& s : slots) {
    if (!s.agent) continue;
    // Every polygon reference is gone with the old mesh.
    if (s.hasCorridor || s.hasDestination) s.stale = true;
    s.hasCorridor = false;
    s.queued = false;
    s.onMesh = false;
    s.cornerValid = false;
    s.status = NavMeshPathStatus::Invalid;
    s.corridor->Reset(0, s.pos);
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Steering: follow the corridor's corners, accelerate, stay on the mesh

void Navigation::Impl::Steer(AgentSlot& s, int index, float dt) {
  NavMeshAgent& a = *s.agent;
  const float accel = std::max(0.0f, a.acceleration);
  const float maxSpeed = std::max(0.0f, a.speed);
  const float stop = std::max(a.stoppingDistance, kArriveEpsilon);
  Vector3 desired{};
  float toEnd = -1;  // distance to the end, when the end is among the corners
  if (s.hasCorridor && !s.arrived) {
    const float reach = std::max(0.25f, 2 * maxSpeed * dt);
    // The distance to the corner serves three times (the refresh test, the path left, the
    // heading): measured once for the corner steered for.
    bool refresh = !s.cornerValid || s.corridor->firstPoly() != s.cornerFrom || ++s.cornerAge > kCornerMaxAge;
    float toCorner = 0;
    if (!refresh) {
      toCorner = FlatDistance(s.pos, s.corner);
      refresh = toCorner < reach;
    }
    if (refresh) {
      float corners[kMaxCorners * 3];
      unsigned char flags[kMaxCorners];
      dtPolyRef polys[kMaxCorners];
      const int nc = s.corridor->FindCorners(corners, flags, polys, kMaxCorners, *query);
      s.cornerValid = nc > 0;
      s.cornerFrom = s.corridor->firstPoly();
      s.cornerAge = 0;
      if (nc > 0) {
        int first = 0;
        if (nc > 1 && FlatDistance(s.pos, corners) < 1e-3f) first = 1;
        dtVcopy(s.corner, corners + first * 3);
        s.beyondCorner = 0;
        for (int i = first + 1; i < nc; ++i) s.beyondCorner += FlatDistance(corners + (i - 1) * 3, corners + i * 3);
        const bool endSeen = (flags[nc - 1] & DT_STRAIGHTPATH_END) != 0;
        if (!endSeen) s.beyondCorner += FlatDistance(corners + (nc - 1) * 3, s.corridor->target());
        s.cornerIsEnd = endSeen;
      }
      if (s.cornerValid) toCorner = FlatDistance(s.pos, s.corner);
    }
    const float rem = s.cornerValid ? toCorner + s.beyondCorner : 0.0f;
    if (s.cornerIsEnd) toEnd = rem;
    s.remaining = rem;
    if (!s.cornerValid || rem <= stop) {
      s.arrived = true;
    } else if (!a.isStopped) {
      const Vector3 dir = toCorner > 1e-6f
                              ? Vector3{(s.corner[0] - s.pos[0]) / toCorner, 0, (s.corner[2] - s.pos[2]) / toCorner}
                              : Vector3{};
      float want = maxSpeed;
      if (a.autoBraking && s.cornerIsEnd)
        want = std::min(want, std::sqrt(2 * accel * std::max(0.0f, rem - a.stoppingDistance)));
      desired = dir * want;
    }
  } else {
    s.remaining = 0;
  }
  Vector3 v = s.arrived ? Vector3{} : s.velocity;  // arriving ends the motion on the spot
  Vector3 dv = desired - v;
  const float maxDv = accel * dt;
  float change = 0;
  if (Exceeds(dv.sqrMagnitude(), maxDv, change)) dv = (change > 1e-6f ? dv / change : Vector3{}) * maxDv;
  v += dv;
  Vector3 step = v * dt;
  if (toEnd >= 0) {
    const float left = std::max(0.0f, toEnd - a.stoppingDistance);
    float len = 0;
    if (Exceeds(step.sqrMagnitude(), left, len)) step = len > 0 ? step * (left / len) : step;
  }
  if (a.isStopped) step = {};
  // Out of the neighbours' way, no faster than the agent runs. Each agent takes its push every
  // other frame (half of them on each), twice as strong: the crowd spreads as fast, for half
  // the work.
  if (a.avoidOthers && ((static_cast<std::uint32_t>(index) + frame) & 1u) == 0)
    step += separation.Pushed(index, std::max(kMinSeparationStep, 2 * maxSpeed * dt));
  // The position is kept in scalars from here on: a Vector3 put together in memory from three
  // separate stores and read back whole stalls the store buffer.
  const float bx = s.pos[0], bz = s.pos[2];
  float ax = bx, ay = s.pos[1], az = bz;
  if (step.sqrMagnitude() > 1e-12f && s.corridor->firstPoly()) {
    float npos[3] = {bx + step.x, ay, bz + step.z};
    s.corridor->MovePosition(npos, *query, filter);
    const float* p = s.corridor->pos();
    ax = p[0];
    ay = p[1];
    az = p[2];
    s.pos[0] = ax;
    s.pos[1] = ay;
    s.pos[2] = az;
  }
  const float mx = ax - bx, mz = az - bz;
  s.velocity = dt > 0 && !a.isStopped ? Vector3{mx / dt, 0, mz / dt} : Vector3{};

  Transform& t = s.object->transform();
  if (mx * mx + mz * mz > 0 || std::fabs(ay - s.lastWritten.y) > 1e-6f) t.SetPosition({ax, ay, az});
  s.lastWritten = t.position();
  if (a.updateRotation && s.velocity.sqrMagnitude() > 0.01f) {
    // Motion is level: the body turns about the vertical axis only.
    t.SetRotation(Quaternion::YawTowards(t.rotation(), s.velocity, std::max(0.0f, a.angularSpeed) * dt));
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Module

Navigation::Navigation(const NavigationDef& def) : impl_(std::make_unique<Impl>(def)) {}

Navigation::~Navigation() {
  for (AgentSlot& s : impl_->slots)
    if (s.agent) {
      s.agent->nav_ = nullptr;
      s.agent->slot_ = -1;
    }
}

bool Navigation::Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles) {
  Impl& m = *impl_;
  CachedNavBake baked;
  std::string error;
  if (!BakeNavMeshData(settings, obstacles, baked, error)) {
    Log::Error("NavMesh: bake failed: " + error);
    return false;
  }
  dtNavMesh* mesh = LoadNavMesh(baked, error);
  if (!mesh) {
    Log::Error("NavMesh: bake failed: " + error);
    return false;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, m.def.maxSearchNodes))) {
    dtFreeNavMesh(mesh);
    if (query) dtFreeNavMeshQuery(query);
    Log::Error("NavMesh: bake failed: no memory for the path query");
    return false;
  }
  m.DropMesh();
  m.mesh = mesh;
  m.query = query;
  m.polygons = baked.polygons;
  m.AfterMeshChange();
  return true;
}

void Navigation::Clear() {
  if (!impl_->mesh) return;
  impl_->DropMesh();
  impl_->polygons = 0;
  impl_->AfterMeshChange();
}

bool Navigation::isBaked() const { return impl_->mesh != nullptr; }
int Navigation::polygonCount() const { return impl_->polygons; }
const dtNavMesh* Navigation::detourMesh() const { return impl_->mesh; }
const NavigationStats& Navigation::stats() const { return impl_->stats; }
int Navigation::agentCount() const { return impl_->liveCount; }

bool Navigation::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) const {
  hit = {};
  if (!impl_->query || !(maxDistance > 0)) return false;
  float c[3], nearest[3];
  FromVector(source, c);
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, nearest);
  if (!ref) return false;
  const Vector3 p = ToVector(nearest);
  const float d = (p - source).magnitude();
  if (d > maxDistance) return false;
  hit = {p, d, true};
  return true;
}

void Navigation::OnFrameSystems() { Update(Time::deltaTime()); }

void Navigation::Update(float dt) {
  Impl& m = *impl_;
  m.stats = {};
  if (!m.query) {
    m.stats.requestsWaiting = m.scheduler.waiting();
    return;
  }
  // Counted only with a mesh: frames of a scene without one (the boot screen, however long it
  // waits) must not shift whose push falls on which frame.
  ++m.frame;
  // Each pass over the crowd asks for an agent's objects a few agents ahead: farther in the
  // placing pass, which does little with each, than in the steering one.
  constexpr std::size_t kAhead = 6;
  constexpr std::size_t kPlaceAhead = 16;
  constexpr int kCorridorLines = (sizeof(PathCorridor) + 63) / 64;
  auto prefetch = [&m](std::size_t i) {
    if (i >= m.slots.size()) return;
    Prefetch(m.slots[i].agent, 2);
    Prefetch(m.slots[i].object, 4);
  };
  // Agents moved by hand (spawned, teleported) or not yet on this mesh are placed first. The
  // same pass files every agent for separation, and notes who steers this frame.
  m.bodies.resize(m.slots.size());
  m.steering.resize(m.slots.size());
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    prefetch(i + kPlaceAhead);
    AgentSlot& s = m.slots[i];
    const bool active = s.agent && s.agent->isActiveAndEnabled();
    if (active) {
      const Vector3 p = s.object->transform().position();
      if (s.meshVersion != m.meshVersion || (p - s.lastWritten).sqrMagnitude() > 1e-6f) m.Place(s, p);
    }
    const bool live = active && s.onMesh;
    m.bodies[i] = {s.pos[0], s.pos[2], live ? s.agent->radius : 0.0f, live && s.agent->avoidOthers,
                   live && !s.agent->isStopped};
    m.steering[i] = live;
  }
  const PathScheduler::Result r =
      m.scheduler.Run(NavMesh::pathfindingIterationsPerFrame(), m.frame, m.slots, *m.query, m.filter);
  m.stats.iterations = r.iterations;
  m.stats.requestsServed = r.served;
  m.stats.longestWaitFrames = r.longestWaitFrames;
  m.stats.requestsWaiting = m.scheduler.waiting();
  m.separation.Build(m.bodies);
  // Each agent takes its push every other frame (see Steer).
  m.separation.PushAll(kSeparationStrength,
                       [&m](std::uint32_t i) { return ((i + static_cast<std::uint32_t>(m.frame)) & 1u) == 0; });
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    if (i + kAhead < m.slots.size() && m.steering[i + kAhead]) {
      const AgentSlot& next = m.slots[i + kAhead];
      prefetch(i + kAhead);
      Prefetch(next.corridor.get(), kCorridorLines);
      // One that will look for its corners reads its path too.
      if (!next.cornerValid || next.cornerAge >= kCornerMaxAge) {
        Prefetch(next.pathBuffer);
        Prefetch(next.portalBuffer);
      }
    }
    if (m.steering[i]) m.Steer(m.slots[i], static_cast<int>(i), dt);
  }
}

void Navigation::OnSceneUnloaded() { Clear(); }

}  // namespace engine
