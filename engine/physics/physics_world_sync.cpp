// A physics world's sync of its colliders with their Transforms: every entry at each step, in
// one pass that also gathers the crowd for the grid, and the entries marked dirty before a
// query.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/crowd_loop.h"
#include "engine/core/object.h"
#include "engine/core/prefetch.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_overlap.h"

namespace engine {
namespace {

constexpr float kMinExtent = 0.005f;
constexpr float kPoseEpsilon = 1e-6f;

float ExtentClamp(float v) { return std::max(std::fabs(v), kMinExtent); }

/// The bytes at the start of a collider that Sync never reads (its vtable and handle words).
constexpr std::size_t kColliderSkip = 16;
/// At most how far an object's end lies from its Transform (a pointer comes before it): what
/// Sync reads of an object lies in between.
constexpr std::size_t kTransformToObjectEnd = sizeof(Object) - sizeof(void*);

}  // namespace

inline BodyKind PhysicsWorld::Impl::KindOf(const Collider& c, Rigidbody*& rb, const Object*& key, bool& ownDynamic) {
  rb = nullptr;
  ownDynamic = false;
  key = &c.gameObject();
  for (const Transform* t = &c.gameObject().transform(); t; t = t->parent()) {
    Rigidbody* r = t->gameObject().GetComponent<Rigidbody>();
    if (r && r->isActiveAndEnabled()) {
      rb = r;
      key = &t->gameObject();
      ownDynamic = !r->isKinematic && t == &c.gameObject().transform();
      return r->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    }
  }
  return BodyKind::Static;
}

inline void PhysicsWorld::Impl::ComputeExtents(ColliderEntry& e) {
  const ColliderShape& s = e.shape;
  const Vector3 sc = e.scale;
  e.localCenter = b2Vec2(s.center.x * sc.x, s.center.z * sc.z);
  if (s.kind == ColliderShape::Kind::Box) {
    e.hx = ExtentClamp(s.size.x * sc.x) * 0.5f;
    e.hz = ExtentClamp(s.size.z * sc.z) * 0.5f;
  } else {
    e.hx = ExtentClamp(s.size.x * std::max(std::fabs(sc.x), std::fabs(sc.z))) * 0.5f;
    e.hz = e.hx;
  }
}

inline bool PhysicsWorld::Impl::Sync(ColliderEntry& e, int slot, bool stepping) {
  Collider& c = *e.collider;
  // The object from the entry, not through the collider: both loads start at once.
  Vector3 wp, scale;
  Quaternion q;
  ReadPose(e.object->transform(), wp, q, scale);
  // Plain circles and boxes (the crowd, the buildings) are read without a virtual call.
  const ColliderShape shape = e.plain == PlainShape::Circle
                                  ? static_cast<const CircleCollider&>(c).CircleCollider::shape()
                              : e.plain == PlainShape::Box ? static_cast<const BoxCollider&>(c).BoxCollider::shape()
                                                           : c.shape();
  const int layer = e.object->layer();
  // A dynamic body moves by its velocity at every step, whatever its Transform says.
  // The position first: it is what differs when anything does.
  if (SameBits(wp, e.seenPosition) && !e.dirty && !(stepping && e.ownDynamic && e.rigidbody) &&
      e.matrixVersion == matrixVersion && layer == e.layer && c.collisionGroup == e.group && c.isTrigger == e.trigger &&
      shape.kind == e.shape.kind && SameBits(shape.center, e.shape.center) && SameBits(shape.size, e.shape.size) &&
      SameBits(scale, e.scale) && SameBits(q, e.turn))
    return false;
  e.seenPosition = wp;
  const bool wasInGrid = e.inGrid;
  Resync(e, slot, stepping, wp, scale, q, shape, layer);
  if (wasInGrid || e.inGrid) gridChanged = true;
  return true;
}

inline int PhysicsWorld::Impl::SyncCircle(ColliderEntry& e) {
  const auto& c = static_cast<const CircleCollider&>(*e.collider);
  Vector3 wp, scale;
  Quaternion q;
  ReadPose(e.object->transform(), wp, q, scale);
  const ColliderShape shape = c.CircleCollider::shape();
  if (e.dirty || e.matrixVersion != matrixVersion || e.object->layer() != e.layer || c.collisionGroup != e.group ||
      c.isTrigger != e.trigger || !SameBits(shape.center, e.shape.center) || !SameBits(shape.size, e.shape.size) ||
      !SameBits(scale, e.scale))
    return -1;
  if (SameBits(wp, e.seenPosition) && SameBits(q, e.turn)) return 0;
  e.seenPosition = wp;
  e.turn = q;
  const float cy = wp.y + shape.center.y * scale.y;
  const float hy = std::fabs(shape.size.y * scale.y) * 0.5f;
  e.yMin = cy - hy;
  e.yMax = cy + hy;
  e.pos = b2Vec2(wp.x, wp.z);
  e.center = e.pos + ToWorld(e.rot, e.localCenter);
  gridChanged = true;
  return 1;
}

inline void PhysicsWorld::Impl::ReadPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale) {
  if (t.parent()) {
    const Transform::Pose& pose = t.worldPose();
    position = pose.position;
    rotation = pose.rotation;
    scale = pose.scale;
  } else {
    position = t.localPosition();
    rotation = t.localRotation();
    scale = t.localScale();
  }
}

inline void PhysicsWorld::Impl::Resync(ColliderEntry& e, int slot, bool stepping, Vector3 wp, Vector3 scale,
                                       Quaternion q, const ColliderShape& shape, int layer) {
  Collider& c = *e.collider;
  Transform& t = c.gameObject().transform();
  const Quaternion oldTurn = e.turn;
  e.turn = q;
  const bool rebuild = e.dirty;
  if (e.dirty) {
    e.bodyKind = KindOf(c, e.rigidbody, e.key, e.ownDynamic);
    --pendingCount;
    e.dirty = false;
  }
  const bool shapeChanged = shape.kind != e.shape.kind || !(shape.center == e.shape.center) ||
                            !(shape.size == e.shape.size) || !(scale == e.scale);
  e.shape = shape;
  e.scale = scale;
  const bool refilter = rebuild || layer != e.layer || c.collisionGroup != e.group || e.matrixVersion != matrixVersion;
  e.layer = layer;
  e.group = c.collisionGroup;
  if (refilter) {
    e.layerMask = 0;
    for (int l = 0; l < Physics::kLayerCount; ++l)
      if (Physics::LayersCollide(layer, l)) e.layerMask |= 1u << l;
    e.matrixVersion = matrixVersion;
  }
  e.trigger = c.isTrigger;
  if (shape.kind == ColliderShape::Kind::Plane) {
    e.yMin = e.yMax = wp.y;
    e.leanCircle = false;
    return;
  }
  if (shapeChanged) ComputeExtents(e);

  if (stepping && e.ownDynamic && e.rigidbody) {
    // Moved by its velocity; a solid one is pushed out of static solids on the way.
    const Vector3 v = e.rigidbody->velocity;
    Vector3 next = wp + Vector3{v.x, 0, v.z} * lastDt;
    if (!e.trigger) {
      bool pushed = false;
      next = ResolveAt(slot, next, std::max(e.hx, e.hz), pushed);
    }
    e.rigidbody->velocity = {(next.x - wp.x) / lastDt, v.y, (next.z - wp.z) / lastDt};
    t.SetPosition(next);
    wp = next;
  }

  // Yaw only; a circle centred on its object does not care.
  const b2Rot oldRot = e.rot;
  if (shape.kind == ColliderShape::Kind::Box || e.localCenter.x != 0 || e.localCenter.y != 0) {
    // Most boxes are buildings that never turn: the yaw is worked out again only when the
    // rotation differs, to the bit, from the one it was worked out from.
    if (!e.turned || !SameBits(q, oldTurn)) {
      const Vector3 r = q * Vector3::right();
      const float len = std::sqrt(r.x * r.x + r.z * r.z);
      if (len > 1e-6f) {
        e.rot.c = r.x / len;
        e.rot.s = r.z / len;
      }
      e.turned = true;
    }
  } else {
    e.rot = IdentityYaw();
    e.turned = false;
  }
  const float cy = wp.y + shape.center.y * scale.y;
  const float hy = std::fabs(shape.size.y * scale.y) * 0.5f;
  e.yMin = cy - hy;
  e.yMax = cy + hy;
  const b2Vec2 pos(wp.x, wp.z);
  const b2Vec2 center = pos + ToWorld(e.rot, e.localCenter);
  e.leanCircle = false;
  if (CrowdGrid::Belongs(e)) {
    if (e.proxy != b2_nullNode) {
      pairs.DestroyAllOf(slot);
      DestroyProxy(e);
    }
    e.inGrid = true;
    e.leanCircle =
        e.plain == PlainShape::Circle && !(e.ownDynamic && e.rigidbody) && e.localCenter.x == 0 && e.localCenter.y == 0;
    e.pos = pos;
    e.center = center;
    if (!stepping) grid.AddLate(slot);  // queries see it before the next step files it
    return;
  }
  e.inGrid = false;
  if (e.proxy != b2_nullNode && e.treeLayer != TreeLayer(e.layer)) DestroyProxy(e);  // moved to another layer
  if (e.proxy == b2_nullNode) {
    e.pos = pos;
    e.center = center;
    CreateProxy(e, slot);
    MarkMoved(e, slot);
  } else {
    const b2Vec2 displacement = center - e.center;
    const bool movedNow = shapeChanged || std::fabs(displacement.x) > kPoseEpsilon ||
                          std::fabs(displacement.y) > kPoseEpsilon || oldRot.c != e.rot.c || oldRot.s != e.rot.s;
    e.pos = pos;
    e.center = center;
    if (movedNow) {
      // The broad phase keeps a fat box stretched along the motion and only rebuilds the
      // tree when the shape leaves it.
      // Re-inserted with a new fat box: new partners may have come in reach.
      if (TreeOf(e).MoveProxy(e.proxy, BoxOf(e), displacement)) e.crossQuery = true;
      MarkMoved(e, slot);
    }
  }
  if (refilter) Refilter(slot);
  if (e.crossQuery) crossQueries.push_back(slot);
}

inline void PhysicsWorld::Impl::MarkMoved(ColliderEntry& e, int slot) {
  if (!e.moved) movedSlots.push_back(slot);
  e.moved = true;
}

void PhysicsWorld::Impl::SyncAll() {
  matrixVersion = Physics::matrixVersion();
  grid.BeginGather();
  treeSlots.clear();
  changedTrees.clear();
  changedCrowd = 0;
  // Each entry reads its collider and its object, wherever they were allocated: ask for
  // them far enough ahead that memory has answered when the loop gets there.
  auto sync = [this](std::size_t i) {
    ColliderEntry& e = entries[i];
    if (!e.collider) return;
    const int lean = e.leanCircle ? SyncCircle(e) : -1;
    e.changed = (lean < 0 ? Sync(e, static_cast<int>(i), true) : lean > 0) || e.changedLate;
    e.changedLate = false;
    if (e.inGrid) {
      grid.Gather(e, static_cast<int>(i));
      changedCrowd += e.changed;
    } else if (e.proxy != b2_nullNode) {
      treeSlots.push_back(static_cast<int>(i));
      if (e.changed) changedTrees.push_back(static_cast<int>(i));
    }
  };
  LoopAhead(
      entries.size(), [this](std::size_t j) -> const ColliderEntry& { return entries[j]; }, sync,
      PrefetchAhead<12>([](const ColliderEntry& ahead) {
        if (!ahead.collider) return;
        // What Sync reads: the collider's fields after its bases' first words, and the
        // object's Transform and the layer after it.
        const char* collider = reinterpret_cast<const char*>(ahead.collider);
        PrefetchSpan<sizeof(CircleCollider) - kColliderSkip>(collider + kColliderSkip);
        const char* transform = reinterpret_cast<const char*>(&ahead.object->transform());
        PrefetchSpan<kTransformToObjectEnd>(transform);
      }));
}

void PhysicsWorld::Impl::SyncPending() {
  if (pendingCount <= 0) return;
  matrixVersion = Physics::matrixVersion();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].collider && entries[i].dirty && Sync(entries[i], static_cast<int>(i), false))
      entries[i].changedLate = true;
}

}  // namespace engine
