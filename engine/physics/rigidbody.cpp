#include "engine/physics/rigidbody.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Rigidbody::OnEnable() { TouchColliders(); }
void Rigidbody::OnDisable() { TouchColliders(); }

void Rigidbody::TouchColliders() {
  // The body kind of every collider under this object may have changed.
  PhysicsWorld* world = gameObject().engine().GetModule<PhysicsWorld>();
  if (!world) return;
  // Kept between calls: a group leader's body turns on and off in the middle of a match, and a
  // frame of the match allocates nothing. MarkDirty calls nothing back, so one list is enough.
  static std::vector<Collider*> colliders;
  colliders.clear();
  gameObject().GetComponentsInChildren<Collider>(colliders, true);
  for (Collider* c : colliders)
    if (c->registered()) world->MarkDirty(*c);
}

}  // namespace engine
