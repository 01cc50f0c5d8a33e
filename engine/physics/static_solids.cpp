/*
 * Collects upright boxes for scenery that no body can move. Colliders are filtered by state, then
 * layer, then by MovedByABody, which climbs from the object to its root. Only yaw survives; any
 * tilt is dropped.
 */
#include "engine/physics/static_solids.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

bool MovedByABody(const Object& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().GetComponent<Rigidbody>()) return true;
  return false;
}

}  // namespace

std::vector<UprightBox> FindStaticSolidBoxes(std::uint32_t layers) {
  std::vector<UprightBox> boxes;
  for (BoxCollider* box : FindObjectsOfType<BoxCollider>()) {
    if (!box->isActiveAndEnabled() || box->isTrigger) continue;
    const Object& o = box->gameObject();
    // The range test comes first because shifting by a negative count or by 32 or more is
    // undefined.
    if (o.layer() < 0 || o.layer() > 31 || !((layers >> o.layer()) & 1u)) continue;
    if (MovedByABody(o)) continue;
    const Transform& t = o.transform();
    const Vector3 s = t.lossyScale();
    const Vector3 right = t.rotation() * Vector3::right();
    UprightBox b;
    b.center = t.TransformPoint(box->center);
    b.halfExtents = Vector3::Scale(box->size, s) * 0.5f;
    // Yaw is read from the turned x axis: right = (0, 0, -1) gives atan2(1, 0), so 90 degrees.
    b.yawDegrees = std::atan2(-right.z, right.x) * mathf::kRad2Deg;
    boxes.push_back(b);
  }
  return boxes;
}

}  // namespace engine
