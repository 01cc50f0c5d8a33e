/*
 * Turns a world-to-clip matrix into six unit-length planes and stores them twice: whole for the
 * point test here, and split by component into four-wide lanes for the box test in the header.
 */
#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Frustum::Frustum(const Matrix4x4& c) {
  // Gribb and Hartmann: each plane is the fourth row plus or minus one of the others.
  auto row = [&](int r) { return Vector4{c.at(r, 0), c.at(r, 1), c.at(r, 2), c.at(r, 3)}; };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const Vector4 p[6] = {
      {r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w}, {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
      {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w}, {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
      {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w}, {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w},
  };
  for (int i = 0; i < 6; ++i) {
    const float len = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z);
    // A plane with no usable normal becomes all zeros, so its distance is 0 and it rejects
    // nothing.
    const float inv = len > 1e-12f ? 1.0f / len : 0.0f;
    planes_[i] = {{p[i].x * inv, p[i].y * inv, p[i].z * inv}, p[i].w * inv};
    const Vector3 n = planes_[i].normal;
    // Plane 5 goes to vector 1, lane 1. Lanes 2 and 3 there keep their zero normal and d = 1.
    const int v = i / 4, lane = i % 4;
    nx_[v][lane] = n.x;
    ny_[v][lane] = n.y;
    nz_[v][lane] = n.z;
    d_[v][lane] = planes_[i].d;
    ax_[v][lane] = std::fabs(n.x);
    ay_[v][lane] = std::fabs(n.y);
    az_[v][lane] = std::fabs(n.z);
  }
}

// A point exactly on a plane counts as inside.
bool Frustum::Contains(Vector3 p) const {
  for (const Plane& pl : planes_)
    if (Vector3::Dot(pl.normal, p) + pl.d < 0) return false;
  return true;
}

}  // namespace engine
