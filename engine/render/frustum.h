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
    for (const Plane& pl : planes_) {
      const float r = std::fabs(pl.normal.x) * b.extents.x + std::fabs(pl.normal.y) * b.extents.y +
                      std::fabs(pl.normal.z) * b.extents.z;
      if (Vector3::Dot(pl.normal, b.center) + pl.d + r < 0) return false;
    }
    return true;
  }
  bool Contains(Vector3 p) const;

 private:
  Plane planes_[6];
};

}  // namespace engine
