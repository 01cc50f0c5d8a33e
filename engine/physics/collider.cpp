#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace engine {

Collider::~Collider() {
  // The engine tears objects down without OnDisable when it goes; leave the world clean.
  if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
  PhysicsWorld* world = gameObject().engine().GetModule<PhysicsWorld>();
  if (!world) {
    static bool warned = false;
    if (!warned)
      Log::Warning("physics: the engine has no PhysicsWorld; colliders (first on '" + name() +
                   "') take no part in contacts or rays");
    warned = true;
    return;
  }
  world->Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

}  // namespace engine
