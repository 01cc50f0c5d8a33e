#include "game/camera/kw_clear_viewer.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"

namespace {

/// The own material of a building's renderer, or null when the object is not a building.
engine::MaterialRef BuildingMaterial(engine::Object& o) {
  if (o.tag.find("buildings") == std::string::npos) return nullptr;
  engine::Renderer* renderer = o.GetComponentInChildren<engine::Renderer>();
  return renderer ? renderer->material() : nullptr;
}

}  // namespace

void Kw_ClearViewer::Start() {
  // Each building's own material is made now rather than the first time it is faded, and the
  // buffers get room for a crowded line of sight: a running match allocates nothing here.
  for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
    const int layer = c->gameObject().layer();
    const engine::MaterialRef material = BuildingMaterial(c->gameObject());
    if (!material) continue;
    if (layer >= 0 && layer < 32) buildingLayers_ |= 1u << layer;
    own_.emplace_back(material.get(), material->color);
  }
  std::sort(own_.begin(), own_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  hits_.reserve(256);
  faded_.reserve(16);
  fading_.reserve(16);
}

engine::Color Kw_ClearViewer::OwnColour(const engine::Material* m) const {
  const auto at = std::lower_bound(own_.begin(), own_.end(), m,
                                   [](const auto& e, const engine::Material* key) { return e.first < key; });
  if (at == own_.end() || at->first != m) return engine::Color::white();
  const engine::Color c = at->second;
  return {c.r, c.g, c.b, 1};
}

void Kw_ClearViewer::Fade(const engine::MaterialRef& m) const {
  engine::Color c = OwnColour(m.get());
  c.a = kFadedAlpha;
  m->color = c;
}

void Kw_ClearViewer::Restore(const engine::MaterialRef& m) const { m->color = OwnColour(m.get()); }

void Kw_ClearViewer::FixedUpdate() {
  if (target) ClearTowardTarget();
  else ClearAhead();
}

void Kw_ClearViewer::ClearAhead() {
  engine::RaycastHit hit;
  const engine::Transform& t = transform();
  if (!engine::Physics::Raycast(t.position(), t.forward(), hit, engine::Physics::kInfinity,
                                static_cast<std::uint32_t>(layerMask))) {
    if (OldMat) Restore(OldMat);  // the reference is kept: restored at every free step
    return;
  }
  // Anything else in front (a person, a wall) leaves the last faded building as it is.
  engine::MaterialRef material = BuildingMaterial(hit.collider->gameObject());
  if (!material) return;
  CurrentMat = material;
  Fade(CurrentMat);
  if (OldMat && OldMat != CurrentMat) Restore(OldMat);
  OldMat = CurrentMat;
}

void Kw_ClearViewer::ClearTowardTarget() {
  const engine::Vector3 eye = transform().position();
  const engine::Vector3 feet = target->position();
  fading_.clear();
  // Only buildings fade: the rays leave out the layers none of them stands on (with no
  // building known, every layer the mask allows).
  const std::uint32_t mask = static_cast<std::uint32_t>(layerMask) & (buildingLayers_ ? buildingLayers_ : ~0u);
  for (float share : {0.1f, 0.5f, 0.9f}) {
    const engine::Vector3 to = feet + engine::Vector3{0, targetHeight * share, 0} - eye;
    const float length = to.magnitude();
    if (length < 1e-4f) continue;
    engine::Physics::RaycastAll(eye, to, hits_, length, mask);
    for (const engine::RaycastHit& h : hits_) {
      engine::MaterialRef material = BuildingMaterial(h.collider->gameObject());
      if (material && std::find(fading_.begin(), fading_.end(), material) == fading_.end())
        fading_.push_back(std::move(material));
    }
  }
  for (const engine::MaterialRef& m : faded_)
    if (std::find(fading_.begin(), fading_.end(), m) == fading_.end()) Restore(m);
  for (const engine::MaterialRef& m : fading_) Fade(m);
  faded_.swap(fading_);
}
