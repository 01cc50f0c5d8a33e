// Shape tests on the ground plane (x, z), shared by the pair cache, the crowd grid and the
// static push-out: the one contact filter, circle, box and box-box overlap, the push of a
// circle out of a solid, and the rotation between a shape's frame and the world.
//
// All inline: every step runs them for every pair that moved and every body pushed out.
#pragma once

#include <box2d/b2_math.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

class Object;

/// What decides whether two colliders may touch at all (as b2Filter does for Box2D's shapes).
struct ContactFilter {
  const Object* key = nullptr;  // colliders with the same key (one body) never touch
  int group = 0;                // the same non-zero group never touches
  int layer = 0;
  std::uint32_t layerMask = 0;  // the layer matrix's row of `layer`
};

/// The contact filter every path calls: not one body, not one group, and `b`'s layer in
/// `a`'s row (a layer outside 0..31 touches nothing).
inline bool ShouldCollide(const ContactFilter& a, const ContactFilter& b) {
  if (a.key == b.key) return false;
  if (a.group != 0 && a.group == b.group) return false;
  return static_cast<unsigned>(b.layer) < 32u && ((a.layerMask >> b.layer) & 1u);
}

/// The identity yaw: a shape's frame lined up with the world's axes.
inline b2Rot IdentityYaw() {
  b2Rot q;
  q.SetIdentity();
  return q;
}

/// A world vector in the frame of a shape turned by `q`, and back.
inline b2Vec2 ToLocal(const b2Rot& q, b2Vec2 v) { return b2MulT(q, v); }
inline b2Vec2 ToWorld(const b2Rot& q, b2Vec2 v) { return b2Mul(q, v); }

/// Two circles; `point` is on `a`'s rim toward `b` (its centre when they are concentric).
inline bool CircleOverlap(b2Vec2 ca, float ra, b2Vec2 cb, float rb, b2Vec2& point) {
  const b2Vec2 d = cb - ca;
  const float r = ra + rb;
  const float d2 = d.x * d.x + d.y * d.y;
  if (d2 >= r * r) return false;
  const float len = std::sqrt(d2);
  point = len > 1e-6f ? b2Vec2(ca.x + ra / len * d.x, ca.y + ra / len * d.y) : ca;
  return true;
}

/// A box (centre, yaw, half extents) and a circle; `point` is the box's point nearest the circle.
inline bool BoxCircleOverlap(b2Vec2 center, const b2Rot& q, float hx, float hz, b2Vec2 circle, float radius,
                             b2Vec2& point) {
  const b2Vec2 l = ToLocal(q, circle - center);
  const float cx = std::clamp(l.x, -hx, hx), cz = std::clamp(l.y, -hz, hz);
  const float dx = l.x - cx, dz = l.y - cz;
  if (dx * dx + dz * dz >= radius * radius) return false;
  point = center + ToWorld(q, b2Vec2(cx, cz));
  return true;
}

/// Two oriented boxes, by separating axes; `point` is halfway between their centres.
inline bool BoxBoxOverlap(b2Vec2 ca, const b2Rot& qa, float ax, float az, b2Vec2 cb, const b2Rot& qb, float bx,
                          float bz, b2Vec2& point) {
  const b2Vec2 axes[4] = {{qa.c, qa.s}, {-qa.s, qa.c}, {qb.c, qb.s}, {-qb.s, qb.c}};
  const b2Vec2 d = cb - ca;
  for (const b2Vec2& n : axes) {
    const float ra = ax * std::fabs(b2Dot(axes[0], n)) + az * std::fabs(b2Dot(axes[1], n));
    const float rb = bx * std::fabs(b2Dot(axes[2], n)) + bz * std::fabs(b2Dot(axes[3], n));
    if (std::fabs(b2Dot(d, n)) >= ra + rb) return false;
  }
  point = 0.5f * (ca + cb);
  return true;
}

/// How far, and which way (in the world), a circle at `p` must move to leave a solid: a box of
/// half extents (hx, hz), or a circle of radius hx when `box` is false. False when they do not
/// overlap.
inline bool PushOut(b2Vec2 center, const b2Rot& q, float hx, float hz, bool box, b2Vec2 p, float radius,
                    b2Vec2& direction, float& depth) {
  const b2Vec2 l = ToLocal(q, p - center);
  const float lx = l.x, lz = l.y;
  float nx, nz;
  if (box) {
    const float cx = std::clamp(lx, -hx, hx), cz = std::clamp(lz, -hz, hz);
    const float ox = lx - cx, oz = lz - cz;
    const float dist2 = ox * ox + oz * oz;
    if (dist2 >= radius * radius) return false;
    if (dist2 > 1e-12f) {
      const float dist = std::sqrt(dist2);
      nx = ox / dist;
      nz = oz / dist;
      depth = radius - dist;
    } else {
      // Centre inside the box: out through the nearest face.
      const float px = hx - std::fabs(lx), pz = hz - std::fabs(lz);
      if (px < pz) {
        nx = lx < 0 ? -1.0f : 1.0f;
        nz = 0;
        depth = px + radius;
      } else {
        nx = 0;
        nz = lz < 0 ? -1.0f : 1.0f;
        depth = pz + radius;
      }
    }
  } else {
    const float dist = std::sqrt(lx * lx + lz * lz);
    const float sum = radius + hx;
    if (dist >= sum) return false;
    nx = dist > 1e-6f ? lx / dist : 1.0f;
    nz = dist > 1e-6f ? lz / dist : 0.0f;
    depth = sum - dist;
  }
  direction = ToWorld(q, b2Vec2(nx, nz));
  return true;
}

}  // namespace engine
