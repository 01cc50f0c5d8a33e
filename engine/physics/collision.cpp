/*
 * Looks up the other object and its transform through `collider` on each call, so `collider` must
 * be set first.
 */
#include "engine/physics/collision.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace engine {

Object& Collision::gameObject() const { return collider->gameObject(); }
Transform& Collision::transform() const { return collider->gameObject().transform(); }

}  // namespace engine
