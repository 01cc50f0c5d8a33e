// The base of every physics shape on an object. A collider gives the object a footprint on the
// ground plane (for contacts and triggers) and a height (for ray casts).
//
// Body kinds: a collider whose object (or an ancestor) carries a Rigidbody moves with it; any
// other collider is static and simply follows its Transform if that moves. Two static colliders
// never touch each other (so a building never reports a building). Colliders under one
// Rigidbody, or on one object, never touch each other.
//
// Shape fields may be changed at any time: the PhysicsWorld rebuilds the shape before the next
// step when they or the Transform's scale change. Rotation counts only about the y axis.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class PhysicsWorld;

/// The shape a collider has, in its object's local space (before scale).
struct ColliderShape {
  enum class Kind { Circle, Box, Plane };
  Kind kind = Kind::Circle;
  Vector3 center{};
  Vector3 size{};  // box: full extents; circle: (2r, height, 2r)
};

class Collider : public Component {
 public:
  ~Collider() override;

  /// A trigger reports overlaps (OnTriggerEnter on both sides) and is never solid.
  bool isTrigger = false;
  /// Colliders with the same non-zero group never touch, whatever their layers.
  int collisionGroup = 0;

  virtual ColliderShape shape() const = 0;
  /// Whether a PhysicsWorld holds this collider (it is enabled and the engine has a world).
  bool registered() const { return world_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  PhysicsWorld* world() const { return world_; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
};

}  // namespace engine
