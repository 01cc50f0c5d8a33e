// What the PhysicsWorld knows of one registered collider: its body, its filter and its shape in
// the world as of the last sync. Slots are stable (broad-phase proxies and pairs name them) and
// reused through a free list. Internal to the physics folder.
#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <cmath>
#include <cstdint>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/shape_overlap.h"

namespace engine {

class Object;
class Rigidbody;

enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic };
/// A collider of exactly one of the engine's own shape classes, whose shape the world reads
/// without a virtual call.
enum class PlainShape : std::uint8_t { None, Circle, Box };

struct ColliderEntry {
  // Read at every step, packed (a large crowd streams through these).
  Collider* collider = nullptr;
  const Object* object = nullptr;  // the collider's
  Rigidbody* rigidbody = nullptr;  // the one that moves it, if any
  const Object* key = nullptr;     // the object of its body: colliders with one key never touch
  int proxy = b2_nullNode;
  int pairHead = -1;
  std::uint32_t serial = 0;  // new at every registration
  int treeLayer = 0;         // the layer whose tree holds its proxy
  int group = 0;
  int layer = 0;
  std::uint32_t layerMask = 0;  // the matrix row of `layer`
  std::uint32_t matrixVersion = 0;
  // What the shape was built from, to notice changes.
  ColliderShape shape{};
  Vector3 scale{};
  // The world shape as of the last sync.
  b2Vec2 pos{0, 0};     // the object's position on the plane
  b2Vec2 center{0, 0};  // the shape's centre on the plane
  b2Vec2 localCenter{0, 0};
  b2Rot rot = IdentityYaw();
  // The world pose the last sync read, to the bit: a sync that reads the same pose, shape and
  // filter again has nothing to do. `rot` was worked out from `turn` when `turned`.
  Vector3 seenPosition{};
  Quaternion turn{};
  float hx = 0, hz = 0;  // box half extents, or radius in hx for circles
  float yMin = 0, yMax = 0;
  BodyKind bodyKind = BodyKind::Static;
  bool inGrid = false;      // one of the crowd: filed in the grid, not in a tree
  bool ownDynamic = false;  // a dynamic Rigidbody on the collider's own object
  bool dirty = true;
  bool moved = false;        // its pose or shape changed in this step
  bool changed = true;       // anything a contact depends on changed since the last step
  bool changedLate = false;  // synced between steps with a change: `changed` at the next step
  bool crossQuery = false;   // its fat box changed: look for new partners this step
  bool trigger = false;
  bool turned = false;
  // A plain circle centred on a kinematic body's object, filed in the grid: while its shape,
  // scale and filter read as at the last sync, a move only shifts its centre (SyncAll's short
  // path). Set by each full sync.
  bool leanCircle = false;
  PlainShape plain = PlainShape::None;

  bool box() const { return shape.kind == ColliderShape::Kind::Box; }
  // The filter's fields stay flat here (a ContactFilter has padding), read through this.
  ContactFilter filter() const { return {key, group, layer, layerMask}; }
};

/// Whether two entries may touch: the contact filter, and never two static colliders.
inline bool MayTouch(const ColliderEntry& a, const ColliderEntry& b) {
  if (a.bodyKind == BodyKind::Static && b.bodyKind == BodyKind::Static) return false;
  return ShouldCollide(a.filter(), b.filter());
}

/// Whether two entries' shapes overlap on the plane; `point` is where.
inline bool Overlap(const ColliderEntry& a, const ColliderEntry& b, b2Vec2& point) {
  if (!a.box() && !b.box()) return CircleOverlap(a.center, a.hx, b.center, b.hx, point);
  if (a.box() != b.box()) {
    const ColliderEntry& box = a.box() ? a : b;
    const ColliderEntry& circle = a.box() ? b : a;
    return BoxCircleOverlap(box.center, box.rot, box.hx, box.hz, circle.center, circle.hx, point);
  }
  return BoxBoxOverlap(a.center, a.rot, a.hx, a.hz, b.center, b.rot, b.hx, b.hz, point);
}

/// The entry's footprint as an axis-aligned box.
inline b2AABB BoxOf(const ColliderEntry& e) {
  float ex = e.hx, ez = e.hz;
  if (e.box()) {
    ex = e.hx * std::fabs(e.rot.c) + e.hz * std::fabs(e.rot.s);
    ez = e.hx * std::fabs(e.rot.s) + e.hz * std::fabs(e.rot.c);
  }
  b2AABB box;
  box.lowerBound = e.center - b2Vec2(ex, ez);
  box.upperBound = e.center + b2Vec2(ex, ez);
  return box;
}

/// How far the entry reaches from its centre on the plane.
inline float ReachOf(const ColliderEntry& e) { return e.box() ? std::sqrt(e.hx * e.hx + e.hz * e.hz) : e.hx; }

}  // namespace engine
