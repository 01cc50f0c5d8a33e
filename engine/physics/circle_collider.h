// An upright cylinder: the footprint of a person or a leader (a circle on the ground plane)
// with a height for ray casts. Scale: radius by the larger of |x| and |z|, height by |y|.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CircleCollider : public Collider {
 public:
  /// Centre of the cylinder relative to the object (its middle, not its base).
  Vector3 center{0, 1, 0};
  float radius = 0.5f;
  float height = 2.0f;

  ColliderShape shape() const override {
    return {ColliderShape::Kind::Circle, center, {2 * radius, height, 2 * radius}};
  }
};

}  // namespace engine
