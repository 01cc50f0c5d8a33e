// A box standing on the ground plane: buildings, walls, and volumes (with isTrigger).
// Turns with its object about y only; scaled by the object's lossy scale.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  /// Centre of the box relative to the object.
  Vector3 center{};
  /// Full extents along the object's local axes. [Limit: > 0 on x and z]
  Vector3 size{1, 1, 1};

  ColliderShape shape() const override { return {ColliderShape::Kind::Box, center, size}; }
};

}  // namespace engine
