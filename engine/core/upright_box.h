// A box standing on the ground plane, turned only about the vertical axis: how physics reports
// a building's footprint and how navigation takes the obstacles it bakes around.
#pragma once

#include "engine/core/vector.h"

namespace engine {

struct UprightBox {
  Vector3 center{};       // in the world
  Vector3 halfExtents{};  // scaled
  float yawDegrees = 0;   // about y, as atan2(-right.z, right.x)
};

}  // namespace engine
