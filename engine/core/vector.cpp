/*
 * Computes the angle between two directions from their dot product, giving 0 when either is
 * practically zero length.
 */
#include "engine/core/vector.h"

#include <algorithm>

#include "engine/core/mathf.h"

namespace engine {

float Vector3::Angle(Vector3 a, Vector3 b) {
  const float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-12f) return 0.0f;
  // Rounding can push the ratio just past 1 for parallel vectors, where acos would give NaN.
  const float c = std::clamp(Dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * mathf::kRad2Deg;
}

}  // namespace engine
