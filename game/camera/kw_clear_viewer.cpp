#include "game/camera/kw_clear_viewer.h"

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"

void Kw_ClearViewer::FixedUpdate() {
  engine::RaycastHit hit;
  const engine::Transform& t = transform();
  if (!engine::Physics::Raycast(t.position(), t.forward(), hit, engine::Physics::kInfinity,
                                static_cast<std::uint32_t>(layerMask))) {
    if (OldMat) OldMat->color = kOpaque;  // the reference is kept: restored at every free step
    return;
  }
  engine::Object& o = hit.collider->gameObject();
  // Anything else in front (a person, a wall) leaves the last faded building as it is.
  if (o.tag.find("buildings") == std::string::npos) return;
  engine::Renderer* renderer = o.GetComponentInChildren<engine::Renderer>();
  if (!renderer || !renderer->material()) return;
  CurrentMat = renderer->material();
  CurrentMat->color = kFaded;
  if (OldMat && OldMat != CurrentMat) OldMat->color = kOpaque;
  OldMat = CurrentMat;
}
