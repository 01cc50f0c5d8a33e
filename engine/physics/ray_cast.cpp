/*
 * Finds where a ray meets upright boxes, cylinders and ground planes. A collider must pass the
 * layer and trigger filter first; then the ray is rotated into the shape's frame, which keeps
 * lengths, so distances hold in the world too. Without a list, each nearer hit shrinks `best`,
 * which narrows later tests and the tree's ray walk. With a list, `best` stays at the reach and
 * hits are appended in visit order, unsorted. `tree` must be set before either callback runs,
 * since both read the slot from its user data.
 */
#include "engine/physics/ray_cast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

bool TriggerVisible(const ColliderEntry& e, QueryTriggerInteraction q) {
  if (!e.trigger) return true;
  if (q == QueryTriggerInteraction::UseGlobal) return Physics::queriesHitTriggers();
  return q == QueryTriggerInteraction::Collide;
}

bool IntersectBox(const ColliderEntry& e, b2Vec2 l, float ly, b2Vec2 dl, Vector3 d, float best, float& tHit,
                  Vector3& normal) {
  // The ray is clipped to one slab per axis, and [t0, t1] is the stretch inside all slabs so far.
  // With hx = 2, p = -5 and v = 1, the x slab gives 3 to 7, so the entry is at 3 with sign -1.
  float t0 = 0, t1 = best;
  int axis = -1;
  float sign = 0;
  const float lo[3] = {-e.hx, e.yMin, -e.hz}, hi[3] = {e.hx, e.yMax, e.hz};
  const float p[3] = {l.x, ly, l.y}, v[3] = {dl.x, d.y, dl.y};
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to a slab never crosses its faces, so it can only hit if it starts between
    // them; this also avoids dividing by zero.
    if (std::fabs(v[k]) < 1e-9f) {
      if (p[k] < lo[k] || p[k] > hi[k]) return false;
      continue;
    }
    float ta = (lo[k] - p[k]) / v[k], tb = (hi[k] - p[k]) / v[k];
    float s = -1;
    if (ta > tb) {
      std::swap(ta, tb);
      s = 1;
    }
    if (ta > t0) {
      t0 = ta;
      axis = k;
      sign = s;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (t0 >= best) return false;
  tHit = t0;
  Vector3 n{};
  if (axis == 0) n = {sign * e.rot.c, 0, sign * e.rot.s};
  if (axis == 1) n = {0, sign, 0};
  if (axis == 2) n = {-sign * e.rot.s, 0, sign * e.rot.c};
  // No axis set means the ray started inside: the hit is at 0 and the normal faces back along the
  // ray.
  normal = axis < 0 ? -d : n;
  return true;
}

/// An upright cylinder: the side, then the caps.
bool IntersectCylinder(const ColliderEntry& e, b2Vec2 l, float ly, b2Vec2 dl, Vector3 d, float best, float& tHit,
                       Vector3& normal) {
  const float lx = l.x, lz = l.y, dx = dl.x, dz = dl.y;
  const float r = e.hx;
  float found = best;
  Vector3 fn{};
  const float a = dx * dx + dz * dz;
  const float b = lx * dx + lz * dz;
  const float c = lx * lx + lz * lz - r * r;
  if (c <= 0 && ly >= e.yMin && ly <= e.yMax) {  // starts inside
    tHit = 0;
    normal = -d;
    return true;
  }
  if (a > 1e-12f) {
    // b is half the usual linear term, hence no factors of 4 or 2. With r = 1, lx = -5 and dx = 1:
    // b = -5, c = 24, disc = 1, t = 4.
    const float disc = b * b - a * c;
    if (disc >= 0) {
      const float t = (-b - std::sqrt(disc)) / a;
      const float y = ly + d.y * t;
      if (t >= 0 && t < found && y >= e.yMin && y <= e.yMax) {
        found = t;
        const b2Vec2 h = ToWorld(e.rot, b2Vec2((lx + dx * t) / r, (lz + dz * t) / r));
        fn = {h.x, 0, h.y};
      }
    }
  }
  if (std::fabs(d.y) > 1e-9f) {
    for (float capY : {e.yMin, e.yMax}) {
      const float t = (capY - ly) / d.y;
      // `found` may already hold the side hit or the other cap, so a cap replaces it only when
      // strictly nearer.
      if (t < 0 || t >= found) continue;
      const float px = lx + dx * t, pz = lz + dz * t;
      if (px * px + pz * pz <= r * r) {
        found = t;
        fn = {0, capY == e.yMax ? 1.0f : -1.0f, 0};
      }
    }
  }
  if (found >= best) return false;
  tHit = found;
  normal = fn;
  return true;
}

}  // namespace

bool IntersectRay(const ColliderEntry& e, Vector3 o, Vector3 d, float best, float& tHit, Vector3& normal) {
  // Into the shape's frame on the plane: relative to its centre, unrotated.
  const b2Vec2 l = ToLocal(e.rot, b2Vec2(o.x - e.center.x, o.z - e.center.y));
  const b2Vec2 dl = ToLocal(e.rot, b2Vec2(d.x, d.z));
  if (e.box()) return IntersectBox(e, l, o.y, dl, d, best, tHit, normal);
  return IntersectCylinder(e, l, o.y, dl, d, best, tHit, normal);
}

bool SeenByQuery(const ColliderEntry& e, std::uint32_t mask, QueryTriggerInteraction triggers) {
  const int layer = e.layer;
  // The unsigned cast turns a negative layer into a huge number, so one comparison keeps the shift
  // within 0 to 31.
  return e.collider && static_cast<unsigned>(layer) < 32u && ((mask >> layer) & 1u) && TriggerVisible(e, triggers);
}

RayCast::RayCast(const std::vector<ColliderEntry>& entries, Vector3 origin, Vector3 direction, float reach,
                 std::uint32_t mask, QueryTriggerInteraction triggers, std::vector<RaycastHit>* all)
    : best(reach),
      entries_(entries),
      origin_(origin),
      dir_(direction),
      reach_(reach),
      mask_(mask),
      triggers_(triggers),
      all_(all) {}

void RayCast::Try(int slot) {
  const ColliderEntry& e = entries_[static_cast<std::size_t>(slot)];
  if (!SeenByQuery(e, mask_, triggers_)) return;
  float t;
  Vector3 n;
  if (all_) {
    // Tests against the full reach, not `best`, so one hit cannot hide another behind it.
    if (IntersectRay(e, origin_, dir_, reach_, t, n)) all_->push_back({origin_ + dir_ * t, n, t, e.collider});
    return;
  }
  if (IntersectRay(e, origin_, dir_, best, t, n)) {
    best = t;
    bestSlot = slot;
    normal = n;
  }
}

void RayCast::TryPlane(int slot) {
  const ColliderEntry& e = entries_[static_cast<std::size_t>(slot)];
  if (!SeenByQuery(e, mask_, triggers_) || std::fabs(dir_.y) < 1e-9f) return;
  const float t = (e.yMin - origin_.y) / dir_.y;
  if (t >= 0 && all_ && t < reach_) {
    all_->push_back({origin_ + dir_ * t, Vector3::up(), t, e.collider});
  } else if (t >= 0 && t < best) {
    best = t;
    bestSlot = slot;
    normal = Vector3::up();
  }
}

float RayCast::RayCastCallback(const b2RayCastInput& input, int proxy) {
  Try(static_cast<int>(reinterpret_cast<std::intptr_t>(tree->GetUserData(proxy))));
  // Box2D shortens its walk to the returned fraction: best 25 of reach 100 gives 0.25, and 0 ends
  // the walk.
  return std::min(input.maxFraction, best / reach_);  // nothing beyond the nearest hit matters
}

bool RayCast::QueryCallback(int proxy) {
  Try(static_cast<int>(reinterpret_cast<std::intptr_t>(tree->GetUserData(proxy))));
  return true;
}

}  // namespace engine
