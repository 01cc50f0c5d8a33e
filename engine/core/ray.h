// A half-line in world space: cameras make them from screen points, ray casts take them.
#pragma once

#include "engine/core/vector.h"

namespace engine {

struct Ray {
  Vector3 origin;
  /// Unit length when made by the engine.
  Vector3 direction = Vector3::forward();

  constexpr Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}
};

}  // namespace engine
