#include "engine/physics/physics_world.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_entry.h"
#include "engine/physics/collision.h"
#include "engine/physics/crowd_grid.h"
#include "engine/physics/pair_cache.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/ray_cast.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_overlap.h"
#include "engine/physics/touch_list.h"

// How a step works, and why not b2World::Step.
//
// Everything that moves here is moved by its Transform (navigation, the character controller)
// or by a velocity we integrate ourselves; nothing needs Box2D's solver. What a crowd needs is
// the broad phase and a begin-overlap test, and b2World::Step costs far more than that for
// thousands of sensors: each awake body is an island of its own (with its timers), and every
// sensor pair is tested with the general GJK distance. So the world keeps Box2D's broad phase
// (a dynamic AABB tree with fat boxes stretched along the motion) and does the rest itself:
// pairs of overlapping fat boxes are kept like Box2D's contacts, tested exactly (circles and
// oriented boxes) only when one side moved, and reported when they begin to touch. The same
// tree answers ray casts and the character controller's queries.
// Each physics layer has a tree of its own. A collider whose fat box was rebuilt searches only
// the trees of the layers it may touch: members of a group (one layer, which ignores itself)
// never even meet each other in a search, and people that ignore buildings never walk them.
//
// The crowd itself stays out of the trees, in a grid rebuilt at each step (crowd_grid.h) from
// the same pass that syncs it. The crowd and the trees' colliders (buildings, large triggers)
// meet from the smaller side of each layer: a person searches the trees of the layers it may
// touch unless those hold only a few colliders that many people may touch, which then search
// the grid instead (nine scanners, not twenty thousand people, make the searches).
//
// The parts, each in a file of its own: the world's record of a collider (collider_entry.h),
// the contact filter and shape tests every path calls (shape_overlap.h), the pairs of the trees
// (pair_cache.h), the crowd grid (crowd_grid.h), begin detection (touch_list.h) and ray casts
// (ray_cast.h), and the sync of colliders with their Transforms (physics_world_sync.cpp, over
// the world's state in physics_world_impl.h). This file keeps the step, the static push-out
// and the dispatch of contacts.

namespace engine {
namespace {

/// A tree's colliders search the crowd, instead of the crowd searching the tree, when the crowd
/// colliders that may touch them outnumber them by more than this.
constexpr int kTreeSideRatio = 4;
/// A step tests again only the pairs with a side that changed when at most one in this many
/// of the crowd changed; else every pair, which then costs less than the bookkeeping.
constexpr int kIncrementalShare = 4;

void* Data(int slot) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot)); }
int Slot(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

}  // namespace

void PhysicsWorld::Impl::CreateProxy(ColliderEntry& e, int slot) {
  e.treeLayer = TreeLayer(e.layer);
  e.proxy = trees[e.treeLayer].CreateProxy(BoxOf(e), Data(slot));
  if (treeCount[e.treeLayer]++ == 0) presentLayers |= 1u << e.treeLayer;
  e.crossQuery = true;
}

void PhysicsWorld::Impl::DestroyProxy(ColliderEntry& e) {
  if (e.proxy == b2_nullNode) return;
  trees[e.treeLayer].DestroyProxy(e.proxy);
  if (--treeCount[e.treeLayer] == 0) presentLayers &= ~(1u << e.treeLayer);
  e.proxy = b2_nullNode;
}

inline void PhysicsWorld::Impl::QueryTrees(std::uint32_t layers, const b2AABB& box) {
  candidates.clear();
  for (std::uint32_t bits = layers & presentLayers; bits; bits &= bits - 1) {
    queried = &trees[__builtin_ctz(bits)];
    queried->Query(this, box);
  }
}

inline bool PhysicsWorld::Impl::QueryCallback(int proxy) {
  candidates.push_back(Slot(queried->GetUserData(proxy)));
  return true;
}

void PhysicsWorld::Impl::Refilter(int slot) {
  pairs.Refilter(slot);
  ColliderEntry& e = EntryAt(slot);
  if (e.proxy != b2_nullNode) e.crossQuery = true;
}

inline void PhysicsWorld::Impl::FindPairs() {
  for (int slot : crossQueries) {
    ColliderEntry& e = EntryAt(slot);
    e.crossQuery = false;
    if (!e.collider || e.proxy == b2_nullNode) continue;
    const b2AABB fat = FatOf(e);
    for (std::uint32_t bits = e.layerMask & presentLayers; bits; bits &= bits - 1) {
      QueryTrees(1u << __builtin_ctz(bits), fat);
      for (int other : candidates) pairs.Add(slot, other);
    }
  }
  crossQueries.clear();
}

inline void PhysicsWorld::Impl::AddTouch(int slotA, int slotB, b2Vec2 point) {
  const ColliderEntry& a = EntryAt(slotA);
  const ColliderEntry& b = EntryAt(slotB);
  touches.Add(slotA, a.serial, slotB, b.serial, point, a.trigger || b.trigger);
}

inline void PhysicsWorld::Impl::Collide() {
  FindPairs();
  std::vector<Pair>& list = pairs.pairs();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Pair& p = list[i];
    if (!p.live) continue;
    const ColliderEntry& a = EntryAt(p.a);
    const ColliderEntry& b = EntryAt(p.b);
    if (p.fresh || a.moved || b.moved) {
      p.fresh = false;
      if (!b2TestOverlap(FatOf(a), FatOf(b))) {
        pairs.Destroy(static_cast<int>(i));
        continue;
      }
      p.touching = Overlap(a, b, p.point);
    }
    if (p.touching) AddTouch(p.a, p.b, p.point);
  }
  for (int slot : movedSlots) EntryAt(slot).moved = false;
  movedSlots.clear();
  // A grid filed from the same crowd as the last one would be the same grid.
  if (gridChanged) grid.Build();
  gridChanged = false;
  // The crowd meets the trees' colliders from whichever side is the smaller: a few scanners
  // search the grid, while the one player's leader searches the buildings' tree.
  std::uint32_t fromTrees = 0;
  for (std::uint32_t bits = presentLayers; bits; bits &= bits - 1) {
    const int l = __builtin_ctz(bits);
    if (treeCount[l] * kTreeSideRatio < grid.TouchersOf(l)) fromTrees |= 1u << l;
  }
  const std::uint32_t fromCrowd = presentLayers & ~fromTrees;
  if (changedCrowd * kIncrementalShare <= grid.size()) {
    CollideChanged(fromTrees, fromCrowd);
    return;
  }
  grid.Collide(entries, touches, [this, fromCrowd](const CrowdGrid::Item& item) { CollideWithTrees(item, fromCrowd); });
  if (fromTrees)
    for (int slot : treeSlots)
      if ((fromTrees >> EntryAt(slot).treeLayer) & 1u) CollideWithCrowd(slot);
  EndStep();
}

inline void PhysicsWorld::Impl::EndStep() {
  touches.EndStep([this](const TouchList::Touch& t) {
    const ColliderEntry& a = EntryAt(TouchList::SlotA(t));
    const ColliderEntry& b = EntryAt(TouchList::SlotB(t));
    events.push_back({Handle<Collider>(a.collider), Handle<Collider>(b.collider), t.trigger, t.point});
  });
}

inline void PhysicsWorld::Impl::CollideChanged(std::uint32_t fromTrees, std::uint32_t fromCrowd) {
  touches.CarryOver([this](const TouchList::Touch& t) {
    const ColliderEntry& a = EntryAt(TouchList::SlotA(t));
    const ColliderEntry& b = EntryAt(TouchList::SlotB(t));
    // The trees' own pairs were added again above; a touch with the crowd was not.
    return a.collider && b.collider && a.serial == t.serialA && b.serial == t.serialB && !a.changed && !b.changed &&
           (a.inGrid || b.inGrid);
  });
  // Each side as a full pass takes it: the changed crowd searches the trees of `fromCrowd`,
  // the trees' colliders of `fromTrees` search the grid for the changed crowd (all of it when
  // they changed themselves), and the changed colliders of `fromCrowd` the unchanged crowd.
  if (changedCrowd > 0)
    grid.CollideChanged(entries, touches,
                        [this, fromCrowd](const CrowdGrid::Item& item) { CollideWithTrees(item, fromCrowd); });
  if (fromTrees && changedCrowd > 0)
    for (int slot : treeSlots)
      if ((fromTrees >> EntryAt(slot).treeLayer) & 1u && !EntryAt(slot).changed)
        CollideWithCrowd(slot, CrowdSide::Changed);
  for (int slot : changedTrees)
    CollideWithCrowd(slot, (fromTrees >> EntryAt(slot).treeLayer) & 1u ? CrowdSide::All : CrowdSide::Unchanged);
  EndStep();
}

inline void PhysicsWorld::Impl::CollideWithTrees(const CrowdGrid::Item& item, std::uint32_t layers) {
  const std::uint32_t treeLayers = item.layerMask & layers;
  if (!treeLayers) return;
  const ColliderEntry& self = EntryAt(item.slot);
  const b2AABB box = BoxOf(self);
  for (std::uint32_t bits = treeLayers; bits; bits &= bits - 1) {
    QueryTrees(1u << __builtin_ctz(bits), box);
    for (int other : candidates) {
      const ColliderEntry& e = EntryAt(other);
      b2Vec2 point;
      if (e.collider && MayTouch(self, e) && Overlap(self, e, point)) AddTouch(item.slot, other, point);
    }
  }
}

inline void PhysicsWorld::Impl::CollideWithCrowd(int slot, CrowdSide side) {
  const ColliderEntry& e = EntryAt(slot);
  if (static_cast<unsigned>(e.layer) >= 32u) return;  // touches nothing
  const b2AABB box = BoxOf(e);
  // The item holds what the tests read of a crowd circle (the grid holds no static collider,
  // so the filter alone decides): its entry is read only for a box, or for whether it
  // changed (an item filed at an earlier step may say otherwise).
  grid.VisitBox(box.lowerBound, box.upperBound, [&](const CrowdGrid::Item& item) {
    if (!((item.layerMask >> e.layer) & 1u)) return;
    if (side != CrowdSide::All && EntryAt(item.slot).changed != (side == CrowdSide::Changed)) return;
    if (!ShouldCollide(item.filter(), e.filter())) return;
    b2Vec2 point;
    const b2Vec2 center(item.x, item.z);
    const bool touch = item.box  ? Overlap(EntryAt(item.slot), e, point)
                       : e.box() ? BoxCircleOverlap(e.center, e.rot, e.hx, e.hz, center, item.radius, point)
                                 : CircleOverlap(center, item.radius, e.center, e.hx, point);
    if (touch) touches.Add(item.slot, item.serial, slot, e.serial, point, item.trigger || e.trigger);
  });
}

Vector3 PhysicsWorld::Impl::ResolveAt(int slot, Vector3 position, float radius, bool& pushed) {
  pushed = false;
  const ColliderEntry* self = slot >= 0 ? &EntryAt(slot) : nullptr;
  b2Vec2 p(position.x, position.z);
  for (int pass = 0; pass < 4; ++pass) {
    b2AABB box;
    box.lowerBound = p - b2Vec2(radius, radius);
    box.upperBound = p + b2Vec2(radius, radius);
    QueryTrees(self ? self->layerMask : Physics::kAllLayers, box);
    bool any = false;
    for (int other : candidates) {
      const ColliderEntry& e = EntryAt(other);
      if (!e.collider || e.trigger || e.bodyKind != BodyKind::Static || other == slot) continue;
      if (self && !ShouldCollide(self->filter(), e.filter())) continue;
      b2Vec2 direction;
      float depth;
      if (!PushOut(e.center, e.rot, e.hx, e.hz, e.box(), p, radius, direction, depth)) continue;
      p += (depth + 1e-4f) * direction;
      any = true;
    }
    if (!any) break;
    pushed = true;
  }
  position.x = p.x;
  position.z = p.y;
  return position;
}

/// Feeds a ray cast the planes, then what the trees and the crowd grid hold along the ray.
bool PhysicsWorld::Impl::Cast(RayCast& cast, Vector3 origin, Vector3 d, float reach, std::uint32_t layerMask) {
  for (int slot : planes) cast.TryPlane(slot);
  const b2Vec2 p1(origin.x, origin.z);
  const b2Vec2 p2(origin.x + d.x * reach, origin.z + d.z * reach);
  if (b2DistanceSquared(p1, p2) > 1e-8f) {
    b2RayCastInput input;
    input.p1 = p1;
    input.p2 = p2;
    input.maxFraction = 1;
    for (std::uint32_t bits = layerMask & presentLayers; bits; bits &= bits - 1) {
      cast.tree = &trees[__builtin_ctz(bits)];
      input.maxFraction = 1;
      cast.tree->RayCast(&cast, input);
    }
  } else {
    // Straight up or down: only what stands under the start.
    b2AABB box;
    box.lowerBound = p1 - b2Vec2(0.01f, 0.01f);
    box.upperBound = p1 + b2Vec2(0.01f, 0.01f);
    for (std::uint32_t bits = layerMask & presentLayers; bits; bits &= bits - 1) {
      cast.tree = &trees[__builtin_ctz(bits)];
      cast.tree->Query(&cast, box);
    }
  }
  grid.VisitAlongRay(origin.x, origin.z, d.x, d.z, layerMask, cast.best, &RayCast::Visit, &cast);
  return cast.bestSlot >= 0;
}

namespace {

/// Calls every live component of `o` with `call`; stops once `other` or `self` is gone.
template <class Fn>
void SendToObject(Object& o, const Handle<Collider>& self, const Handle<Collider>& other, Fn&& call) {
  const auto& comps = o.components();
  for (std::size_t k = 0; k < comps.size(); ++k) {
    Collider* s = self.Get();
    Collider* x = other.Get();
    if (!s || !x || !s->isActiveAndEnabled() || !x->isActiveAndEnabled() || o.destroyed()) return;
    Component* c = comps[k].get();
    if (c->isActiveAndEnabled()) call(*c, *x);
  }
}

}  // namespace

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : impl_(std::make_unique<Impl>(def)) {}

PhysicsWorld::~PhysicsWorld() {
  for (ColliderEntry& e : impl_->entries)
    if (e.collider) {
      e.collider->world_ = nullptr;
      e.collider->slot_ = -1;
    }
}

void PhysicsWorld::Add(Collider& c) {
  if (c.world_ == this) return;
  Impl& m = *impl_;
  int slot;
  if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = static_cast<int>(m.entries.size());
    m.entries.emplace_back();
    // Room for every slot to come free, so a removal in the middle of a match allocates nothing.
    m.freeSlots.reserve(m.entries.capacity());
  }
  ColliderEntry& e = m.entries[static_cast<std::size_t>(slot)];
  e = ColliderEntry{};
  e.collider = &c;
  e.object = &c.gameObject();
  e.serial = m.nextSerial++;
  e.dirty = true;
  e.shape.kind = c.shape().kind;
  e.plain = typeid(c) == typeid(CircleCollider) ? PlainShape::Circle
            : typeid(c) == typeid(BoxCollider)  ? PlainShape::Box
                                                : PlainShape::None;
  ++m.pendingCount;
  ++m.liveCount;
  c.world_ = this;
  c.slot_ = slot;
  if (e.shape.kind == ColliderShape::Kind::Plane) m.planes.push_back(slot);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this || c.slot_ < 0) return;
  Impl& m = *impl_;
  ColliderEntry& e = m.entries[static_cast<std::size_t>(c.slot_)];
  m.pairs.DestroyAllOf(c.slot_);
  m.DestroyProxy(e);
  if (e.crossQuery) std::erase(m.crossQueries, c.slot_);
  if (e.inGrid) {
    m.grid.Forget(c.slot_);
    m.gridChanged = true;
  }
  if (e.dirty) --m.pendingCount;
  if (e.shape.kind == ColliderShape::Kind::Plane) std::erase(m.planes, c.slot_);
  e = ColliderEntry{};
  m.freeSlots.push_back(c.slot_);
  --m.liveCount;
  c.world_ = nullptr;
  c.slot_ = -1;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  if (c.world_ != this || c.slot_ < 0) return;
  ColliderEntry& e = impl_->entries[static_cast<std::size_t>(c.slot_)];
  if (!e.dirty) ++impl_->pendingCount;
  e.dirty = true;
}

void PhysicsWorld::OnPhysicsStep(float dt) {
  Impl& m = *impl_;
  m.lastDt = dt > 1e-6f ? dt : 0.02f;
  m.events.clear();
  m.SyncAll();
  m.Collide();
  m.lastEventCount = static_cast<int>(m.events.size());
}

void PhysicsWorld::OnAfterPhysicsStep() {
  Impl& m = *impl_;
  m.dispatching.swap(m.events);
  m.events.clear();
  for (const Impl::ContactEvent& ev : m.dispatching) {
    Collider* a = ev.a.Get();
    Collider* b = ev.b.Get();
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    if (ev.trigger) {
      SendToObject(a->gameObject(), ev.a, ev.b, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
      if (!ev.a.Get() || !ev.b.Get()) continue;
      SendToObject(b->gameObject(), ev.b, ev.a, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
    } else {
      SendToObject(a->gameObject(), ev.a, ev.b, [&](Component& c, Collider& other) {
        Collision col{&other, {ev.point.x, a->transform().position().y, ev.point.y}};
        c.OnCollisionEnter(col);
      });
      if (!ev.a.Get() || !ev.b.Get()) continue;
      SendToObject(b->gameObject(), ev.b, ev.a, [&](Component& c, Collider& other) {
        Collision col{&other, {ev.point.x, b->transform().position().y, ev.point.y}};
        c.OnCollisionEnter(col);
      });
    }
  }
  m.dispatching.clear();
}

void PhysicsWorld::OnSceneUnloaded() {
  impl_->events.clear();
  impl_->dispatching.clear();
}

int PhysicsWorld::colliderCount() const { return impl_->liveCount; }
int PhysicsWorld::lastStepEventCount() const { return impl_->lastEventCount; }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Cast(origin, direction, hit, maxDistance, layerMask, triggers, nullptr);
}

bool PhysicsWorld::Cast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                        QueryTriggerInteraction triggers, std::vector<RaycastHit>* all) {
  hit = {};
  Impl& m = *impl_;
  const Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  m.SyncPending();
  const float reach = std::min(maxDistance, m.def.maxRayDistance);
  RayCast cast(m.entries, origin, d, reach, layerMask, triggers, all);
  if (!m.Cast(cast, origin, d, reach, layerMask)) return false;
  hit.collider = m.entries[static_cast<std::size_t>(cast.bestSlot)].collider;
  hit.distance = cast.best;
  hit.point = origin + d * cast.best;
  hit.normal = cast.normal;
  return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  hits.clear();
  RaycastHit ignored;
  Cast(origin, direction, ignored, maxDistance, layerMask, triggers, &hits);
  // The crowd's grid visits a collider from every neighbouring cell: keep each once.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.collider != b.collider ? a.collider < b.collider : a.distance < b.distance;
  });
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const RaycastHit& a, const RaycastHit& b) { return a.collider == b.collider; }),
             hits.end());
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

Vector3 PhysicsWorld::ResolveStaticOverlap(const Collider& self, Vector3 position, float radius, bool& pushed) {
  Impl& m = *impl_;
  m.SyncPending();
  const int slot = self.world_ == this ? self.slot_ : -1;
  return m.ResolveAt(slot, position, radius, pushed);
}

}  // namespace engine
