/*
 * Tests a circle against a rotated box or another circle on the ground plane. On overlap it gives
 * the unit world direction and the distance that move the circle just clear; otherwise, touching
 * included, the outputs stay unwritten.
 */
#include "engine/physics/shape_overlap.h"

namespace engine {

bool PushOut(b2Vec2 center, const b2Rot& q, float hx, float hz, bool box, b2Vec2 p, float radius,
             b2Vec2& direction, float& depth) {
  const b2Vec2 l = ToLocal(q, p - center);
  const float lx = l.x, lz = l.y;
  float nx, nz;
  if (box) {
    // The box point nearest the circle's centre. With hx = hz = 1, centre (1.5, 0) and radius 1,
    // it is (1, 0), so depth is 0.5.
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
    // Coinciding centres give no direction, so local x is used.
    nx = dist > 1e-6f ? lx / dist : 1.0f;
    nz = dist > 1e-6f ? lz / dist : 0.0f;
    depth = sum - dist;
  }
  direction = ToWorld(q, b2Vec2(nx, nz));
  return true;
}

}  // namespace engine
