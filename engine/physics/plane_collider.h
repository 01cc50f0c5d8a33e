// The ground: an endless horizontal plane at its object's height, facing up. It is seen only
// by ray casts (it takes no part in contacts, which all happen on the ground plane anyway).
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class PlaneCollider : public Collider {
 public:
  ColliderShape shape() const override { return {ColliderShape::Kind::Plane, {}, {}}; }
};

}  // namespace engine
