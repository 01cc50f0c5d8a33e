// What OnCollisionEnter receives when two solid (non-trigger) colliders start to touch.
#pragma once

#include "engine/core/vector.h"

namespace engine {

class Collider;
class Object;
class Transform;

/// Transient: valid only during the callback. Hold a Handle to the object if you need it later.
struct Collision {
  /// The other collider.
  Collider* collider = nullptr;
  /// A point where the two touch, on the ground plane (y of the receiving object).
  Vector3 point{};
  Object& gameObject() const;
  Transform& transform() const;
};

}  // namespace engine
