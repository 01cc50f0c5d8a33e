/*
 * Builds the collision matrix by subtraction: it resets the pairs first, then switches off the
 * unwanted ones, so a repeated call gives the same result.
 */
#include "game/scenes/layers.h"

#include "engine/physics/physics.h"

namespace layers {

void ConfigureCollisionMatrix() {
  using engine::Physics;
  Physics::ResetLayerCollisions();
  constexpr int kLastGroup = kFirstGroup + kMaxGroups - 1;
  Physics::IgnoreLayerCollision(kNeutral, kNeutral);
  Physics::IgnoreLayerCollision(kNeutral, kDefault);
  for (int g = kFirstGroup; g <= kLastGroup; ++g) {
    Physics::IgnoreLayerCollision(g, g);
    Physics::IgnoreLayerCollision(g, kDefault);
  }
  // The loop also meets kScanner itself, so scanners ignore each other; only kNeutral and layers 9
  // to 18 are spared.
  for (int other = 0; other < Physics::kLayerCount; ++other) {
    const bool person = other == kNeutral || (other >= kFirstGroup && other <= kLastGroup);
    if (!person) Physics::IgnoreLayerCollision(kScanner, other);
  }
  Physics::IgnoreLayerCollision(kLeader, kLeader);
  Physics::IgnoreLayerCollision(kLeader, kDefault);
  Physics::IgnoreLayerCollision(kPlayer, kFirstGroup);
}

}  // namespace layers
