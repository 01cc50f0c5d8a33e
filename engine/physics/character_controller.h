// Moves an upright cylinder (the player's leader) with collision resolution: Move() slides
// along walls and never lets the cylinder pass into a static solid collider (a building).
// It is itself a solid collider moved by its Transform, so triggers and bodies see it.
//
// Hazards: Move works on the pose the last physics step knows for the static colliders, so a
// building created this frame blocks from the next step on. Moving colliders (people, other
// leaders) do not block it.
#pragma once

#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

class CharacterController : public Collider {
 public:
  enum CollisionFlags : std::uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

  Vector3 center{0, 1, 0};
  float radius = 0.5f;
  float height = 2.0f;

  /// Moves by `displacement` (world units), sliding along what it meets. Returns the flags of
  /// what it touched. The vertical part is applied as given: the ground plane is not solid.
  std::uint32_t Move(Vector3 displacement);
  /// Whether the cylinder, moved by `displacement` (x, z) from where it stands, would overlap a
  /// static solid that Move stops at. A look ahead: nothing moves. False without a world.
  bool WouldBeBlocked(Vector3 displacement) const;
  /// World velocity of the last Move (displacement actually made / frame duration).
  Vector3 velocity() const { return velocity_; }

  ColliderShape shape() const override {
    return {ColliderShape::Kind::Circle, center, {2 * radius, height, 2 * radius}};
  }

 private:
  /// The radius on the ground plane, with the Transform's scale.
  float FlatRadius() const;

  Vector3 velocity_{};
  std::uint32_t flags_ = None;
};

}  // namespace engine
