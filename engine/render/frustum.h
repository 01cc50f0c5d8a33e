// The six planes of a camera's view volume, for visibility and culling.
#pragma once

#include <cmath>

#include "engine/render/bounds.h"
#include "engine/render/matrix4x4.h"

namespace engine {

struct Plane {
  Vector3 normal;  // points into the volume
  float d = 0;     // dot(normal, p) + d >= 0 inside
};

class Frustum {
 public:
  Frustum() = default;
  /// From a world-to-clip matrix (projection times view).
  explicit Frustum(const Matrix4x4& worldToClip);

  /// True when any part of the box may lie inside (conservative at the corners).
  bool Intersects(const Bounds& b) const {
    // Every plane at once, lane by lane, with no branch: the compiler makes vectors of it.
    // Each lane adds in the order a plane-by-plane test would, so the answer is the same.
    const Vector3 c = b.center, e = b.extents;
    float dist[kLanes];
    for (int i = 0; i < kLanes; ++i) {
      const float r = ax_[i] * e.x + ay_[i] * e.y + az_[i] * e.z;
      dist[i] = nx_[i] * c.x + ny_[i] * c.y + nz_[i] * c.z + d_[i] + r;
    }
    bool out = false;
    for (int i = 0; i < kLanes; ++i) out |= dist[i] < 0;
    return !out;
  }
  bool Contains(Vector3 p) const;

 private:
  // Six planes, and two that nothing lies outside of, to fill two vectors of four.
  static constexpr int kLanes = 8;
  Plane planes_[6];
  // The planes by component (the normals' without signs in a*_), for Intersects.
  alignas(32) float nx_[kLanes] = {}, ny_[kLanes] = {}, nz_[kLanes] = {}, d_[kLanes] = {1, 1, 1, 1, 1, 1, 1, 1};
  alignas(32) float ax_[kLanes] = {}, ay_[kLanes] = {}, az_[kLanes] = {};
};

}  // namespace engine
