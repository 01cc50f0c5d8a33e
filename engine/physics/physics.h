// Project-wide physics settings and queries: the layer collision matrix, whether queries see
// triggers, and ray casts against the colliders of the current engine's PhysicsWorld.
//
// The world is the ground plane x/z with y up. Contacts are decided on the plane (a collider's
// footprint); heights only matter to ray casts.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/ray.h"
#include "engine/core/vector.h"

namespace engine {

class Collider;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// The first thing a ray met. `collider` is transient: read it in the call, do not keep it.
struct RaycastHit {
  Vector3 point{};
  Vector3 normal{};
  float distance = 0;
  Collider* collider = nullptr;
};

class Physics {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr std::uint32_t kAllLayers = 0xffffffffu;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// Stops (or restarts) contacts between two layers, both ways. Takes effect at the next step.
  /// A layer outside 0..31 is logged and ignored.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  /// Every layer touches every layer again.
  static void ResetLayerCollisions();
  /// Whether colliders on these layers may touch (the matrix as the contact filter reads it).
  static bool LayersCollide(int a, int b);
  /// Bumped on every matrix change, so worlds know to re-filter their contacts.
  static std::uint32_t matrixVersion();

  /// Whether ray casts hit trigger colliders when the caller says UseGlobal. Default true.
  /// This and the layer matrix are the current engine's: each new Engine starts from defaults.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// Casts a ray from `origin` along `direction` (need not be unit length) for at most
  /// `maxDistance` (infinite is clamped to the world's reach). Hits colliders on layers in
  /// `layerMask` in 3D: boxes and circles as upright prisms of their height, planes as the
  /// ground. Returns the nearest hit. Needs a PhysicsWorld in the current engine; without one
  /// it logs once and returns false.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      std::uint32_t layerMask = kAllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider the ray meets within `maxDistance`, each once, nearest first, into `hits`
  /// (cleared first; its storage is reused). Returns how many.
  static int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                        std::uint32_t layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      std::uint32_t layerMask = kAllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
};

}  // namespace engine
