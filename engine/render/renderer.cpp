#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> all;
  return all;
}
}  // namespace

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

// Kept by construction and destruction, not by lifecycle calls: a torn-down engine runs none.
Renderer::Renderer() { Registry().push_back(this); }
Renderer::~Renderer() { std::erase(Registry(), this); }

void Renderer::SetSharedMaterial(MaterialRef material) {
  material_ = std::move(material);
  ownsInstance_ = false;
}

const MaterialRef& Renderer::material() {
  if (!ownsInstance_ && material_) {
    material_ = material_->Clone();
    ownsInstance_ = true;
  }
  return material_;
}

void Renderer::SetMaterial(MaterialRef material) {
  material_ = std::move(material);
  ownsInstance_ = material_ != nullptr;
}

const Renderer::Placed& Renderer::Placement() const {
  const Transform& t = gameObject().transform();
  if (!placed_.valid || placed_.worldVersion != t.worldVersion() || !(placed_.center == center) ||
      !(placed_.size == size) || placed_.kind != meshKind())
    Place();
  return placed_;
}

void Renderer::Place() const {
  const Transform& t = gameObject().transform();
  const Transform::Pose& w = t.worldPose();
  const Matrix4x4 object = Matrix4x4::TRS(w.position, w.rotation, w.scale);
  // The object's matrix times the scale-and-move by size and center, without the product.
  Matrix4x4& m = placed_.matrix;
  const float scale[3] = {size.x, size.y, size.z};
  for (int col = 0; col < 3; ++col) {
    const float s = scale[col];
    for (int row = 0; row < 4; ++row) m.m[col * 4 + row] = object.m[col * 4 + row] * s;
  }
  for (int row = 0; row < 4; ++row)
    m.m[12 + row] =
        object.m[row] * center.x + object.m[4 + row] * center.y + object.m[8 + row] * center.z + object.m[12 + row];
  placed_.kind = meshKind();
  placed_.bounds = MeshBounds(placed_.kind).Transformed(m);
  placed_.center = center;
  placed_.size = size;
  placed_.worldVersion = t.worldVersion();
  placed_.valid = true;
}

}  // namespace engine
