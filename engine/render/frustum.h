// The six planes of a camera's view volume, for visibility and culling.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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
    // Every plane at once, four to a vector, with no branch. Each lane adds in the order a
    // plane-by-plane test would, so the answer is the same.
    const Vector3 c = b.center, e = b.extents;
    Mask outside{};
    for (int v = 0; v < kVectors; ++v) {
      const Lanes r = ax_[v] * e.x + ay_[v] * e.y + az_[v] * e.z;
      const Lanes dist = nx_[v] * c.x + ny_[v] * c.y + nz_[v] * c.z + d_[v] + r;
      outside |= dist < 0.0f;
    }
    std::uint64_t half[2];
    std::memcpy(half, &outside, sizeof half);
    return (half[0] | half[1]) == 0;
  }
  bool Contains(Vector3 p) const;

 private:
  // Six planes, and two that nothing lies outside of, to fill two vectors of four.
  using Lanes = float __attribute__((vector_size(16)));
  using Mask = std::int32_t __attribute__((vector_size(16)));
  static constexpr int kVectors = 2;
  Plane planes_[6];
  // The planes by component (the normals' without signs in a*_), for Intersects.
  Lanes nx_[kVectors] = {}, ny_[kVectors] = {}, nz_[kVectors] = {},
        d_[kVectors] = {Lanes{1, 1, 1, 1}, Lanes{1, 1, 1, 1}};
  Lanes ax_[kVectors] = {}, ay_[kVectors] = {}, az_[kVectors] = {};
};

}  // namespace engine
