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

Matrix4x4 Renderer::localToWorldMatrix() const {
  const Transform::Pose w = transform().worldPose();
  const Matrix4x4 object = Matrix4x4::TRS(w.position, w.rotation, w.scale);
  const Matrix4x4 local = Matrix4x4::TRS(center, Quaternion::identity(), size);
  return object * local;
}

Bounds Renderer::bounds() const { return MeshBounds(meshKind()).Transformed(localToWorldMatrix()); }

}  // namespace engine
