// One ray cast against the world's colliders in 3D: boxes and circles as upright prisms of
// their height, planes as the ground. The PhysicsWorld feeds it the colliders its broad phase
// and crowd grid find along the ray; it keeps the nearest hit, or every hit when asked.
// Internal to the physics folder.
#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <cstdint>
#include <vector>

#include "engine/physics/collider_entry.h"
#include "engine/physics/physics.h"

namespace engine {

/// Where a ray (origin o, unit direction d) first meets an entry's solid, within [0, best).
bool IntersectRay(const ColliderEntry& e, Vector3 o, Vector3 d, float best, float& tHit, Vector3& normal);

/// Whether a query with this layer mask and trigger choice sees the entry.
bool SeenByQuery(const ColliderEntry& e, std::uint32_t mask, QueryTriggerInteraction triggers);

class RayCast {
 public:
  /// `direction` is unit length; `all`, when given, gathers every hit within `reach`.
  RayCast(const std::vector<ColliderEntry>& entries, Vector3 origin, Vector3 direction, float reach, std::uint32_t mask,
          QueryTriggerInteraction triggers, std::vector<RaycastHit>* all);

  /// Tests one collider's shape; a plane collider is the ground at its height.
  void Try(int slot);
  void TryPlane(int slot);
  /// Callbacks of b2DynamicTree::RayCast and Query over `tree`.
  float RayCastCallback(const b2RayCastInput& input, int proxy);
  bool QueryCallback(int proxy);
  /// For the crowd grid's walk along the ray.
  static void Visit(void* self, int slot) { static_cast<RayCast*>(self)->Try(slot); }

  const b2DynamicTree* tree = nullptr;
  float best;
  int bestSlot = -1;
  Vector3 normal{};

 private:
  const std::vector<ColliderEntry>& entries_;
  Vector3 origin_, dir_;
  float reach_;
  std::uint32_t mask_;
  QueryTriggerInteraction triggers_;
  // Gathering every hit: the search never narrows, and each hit is listed here.
  std::vector<RaycastHit>* all_;
};

}  // namespace engine
