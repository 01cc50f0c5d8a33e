// An axis-aligned box in world space, as centre and half extents.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/vector.h"
#include "engine/render/matrix4x4.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half size

  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool Contains(Vector3 p) const {
    return std::fabs(p.x - center.x) <= extents.x && std::fabs(p.y - center.y) <= extents.y &&
           std::fabs(p.z - center.z) <= extents.z;
  }
  /// The box that holds this one after the matrix (no projection).
  Bounds Transformed(const Matrix4x4& t) const {
    const Vector3 c = t.MultiplyPoint3x4(center);
    const float* m = t.m;
    const Vector3 e{std::fabs(m[0]) * extents.x + std::fabs(m[4]) * extents.y + std::fabs(m[8]) * extents.z,
                    std::fabs(m[1]) * extents.x + std::fabs(m[5]) * extents.y + std::fabs(m[9]) * extents.z,
                    std::fabs(m[2]) * extents.x + std::fabs(m[6]) * extents.y + std::fabs(m[10]) * extents.z};
    return {c, e};
  }
};

}  // namespace engine
