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
    for (int i = 0; i < 6; ++i) {
      const Plane& pl = planes_[i];
      const Vector3 a = absNormals_[i];
      const float r = a.x * b.extents.x + a.y * b.extents.y + a.z * b.extents.z;
      if (Vector3::Dot(pl.normal, b.center) + pl.d + r < 0) return false;
    }
    return true;
  }
  bool Contains(Vector3 p) const;

 private:
  Plane planes_[6];
  Vector3 absNormals_[6];  // each plane's normal without signs, kept for Intersects
};

}  // namespace engine
