// The physics module: contacts on the ground plane (x, z), run at the fixed step over Box2D's
// broad phase for buildings and large volumes and a hashed grid for the crowd (see
// physics_world.cpp for why not b2World::Step). Add one to the engine
// (engine.AddModule(world)); colliders register themselves.
//
// Each step: bring every collider up to its Transform (new, rescaled or re-layered shapes are
// refreshed), integrate dynamic Rigidbodies, find the pairs that overlap, and collect the
// overlaps that began; they are evaluated at the poses of this step. After the step those are dispatched:
// OnTriggerEnter(other) to every live component of both objects when either collider is a
// trigger, else OnCollisionEnter(collision) on both. Callbacks may create, deactivate or destroy
// objects: events whose collider is gone or disabled are skipped.
//
// The layer matrix and queriesHitTriggers start from their defaults with each new Engine, so
// an earlier engine in the process leaves nothing behind.
//
// Nothing sleeps: a collider moved only through its Transform keeps reporting contacts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

class Collider;

struct PhysicsWorldDef {
  /// Expected number of colliders, to size the buffers up front.
  int capacity = 1024;
  /// Farthest a ray with infinite length reaches.
  float maxRayDistance = 10000.0f;
};

class PhysicsWorld : public EngineModule {
 public:
  explicit PhysicsWorld(const PhysicsWorldDef& def = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnPhysicsStep(float dt) override;
  void OnAfterPhysicsStep() override;
  void OnSceneUnloaded() override;

  /// See Physics::Raycast.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
               QueryTriggerInteraction triggers);
  /// See Physics::RaycastAll.
  int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                 std::uint32_t layerMask, QueryTriggerInteraction triggers);

  /// Pushes a cylinder at `position` (x, z) out of every static solid collider that its layer
  /// collides with. Returns the corrected position; `pushed` tells whether anything moved it.
  Vector3 ResolveStaticOverlap(const Collider& self, Vector3 position, float radius, bool& pushed);

  int colliderCount() const;
  /// Contacts that began in the last step (before any was skipped by the dispatch).
  int lastStepEventCount() const;

 private:
  friend class Collider;
  void Add(Collider& c);
  void Remove(Collider& c);
  void MarkDirty(Collider& c);
  friend class Rigidbody;
  /// One cast: the nearest hit into `hit`, or every hit into `all` when it is given.
  bool Cast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
            QueryTriggerInteraction triggers, std::vector<RaycastHit>* all);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
