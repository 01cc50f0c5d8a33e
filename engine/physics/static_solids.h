// The static solid boxes of the current scene (buildings): what a navigation bake walks around.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/upright_box.h"

namespace engine {

/// The footprint of every enabled, static (no Rigidbody on its object or above it), solid
/// BoxCollider on a layer in `layers`, in creation order. Layers outside 0..31 never match.
std::vector<UprightBox> FindStaticSolidBoxes(std::uint32_t layers);

}  // namespace engine
