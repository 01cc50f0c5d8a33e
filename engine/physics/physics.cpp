/*
 * Keeps the layer matrix and the trigger setting in the current engine's state, and passes ray
 * casts on to that engine's PhysicsWorld. Settings are looked up again on each call, so the same
 * static functions follow whichever engine is current. Matrix edits take effect through a version
 * number that worlds compare with their own copy.
 */
#include "engine/physics/physics.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/engine_state.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Bit b of masks[a] says whether layers a and b may touch. Writers keep it symmetric, so a reader
// needs only one side.
struct LayerMatrix {
  std::uint32_t masks[Physics::kLayerCount];
  // A world's own copy starts at 0, so the two differ until its first sync.
  std::uint32_t version = 1;
  LayerMatrix() {
    for (auto& m : masks) m = Physics::kAllLayers;
  }
};

// The physics settings of the current engine: a new engine starts from the project defaults,
// and the scene sets its matrix when it builds.
struct PhysicsSettings {
  LayerMatrix matrix;
  bool queriesHitTriggers = true;
};

PhysicsSettings& Settings() { return EngineState::Current().Get<PhysicsSettings>(); }
LayerMatrix& Matrix() { return Settings().matrix; }

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics::kLayerCount; }

}  // namespace

bool Physics::queriesHitTriggers() { return Settings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Settings().queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Warning("Physics.IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
                 std::to_string(b));
    return;
  }
  LayerMatrix& m = Matrix();
  // For layers 3 and 5, bitA is 8 and bitB is 32: ignoring clears 32 in masks[3] and 8 in
  // masks[5]. With a == b both writes clear the same bit, and the layer ignores itself.
  const std::uint32_t bitA = 1u << a, bitB = 1u << b;
  if (ignore) {
    m.masks[a] &= ~bitB;
    m.masks[b] &= ~bitA;
  } else {
    m.masks[a] |= bitB;
    m.masks[b] |= bitA;
  }
  ++m.version;
}

void Physics::ResetLayerCollisions() {
  LayerMatrix& m = Matrix();
  for (auto& mask : m.masks) mask = kAllLayers;
  // Counts on instead of returning to 1, which a world might already hold.
  ++m.version;
}

bool Physics::LayersCollide(int a, int b) {
  // Layers outside the range (set by mistake on an object) collide with nothing.
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (Matrix().masks[a] >> b) & 1u;
}

std::uint32_t Physics::matrixVersion() { return Matrix().version; }

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* world = Engine::HasCurrent() ? Engine::Current().GetModule<PhysicsWorld>() : nullptr;
  if (!world) {
    // One flag for the whole process, so a later engine without a world stays silent.
    static bool warned = false;
    if (!warned) Log::Warning("Physics.Raycast: the engine has no PhysicsWorld; the ray hits nothing");
    warned = true;
    hit = {};
    return false;
  }
  return world->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                        std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Needed for the early return below, which never reaches the world's own clear.
  hits.clear();
  PhysicsWorld* world = Engine::HasCurrent() ? Engine::Current().GetModule<PhysicsWorld>() : nullptr;
  if (!world) {
    static bool warned = false;
    if (!warned) Log::Warning("Physics.RaycastAll: the engine has no PhysicsWorld; the ray hits nothing");
    warned = true;
    return 0;
  }
  return world->RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
}

}  // namespace engine
