#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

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

bool Renderer::PlacementCurrent() const {
  return placed_.valid && placed_.worldVersion == gameObject().transform().worldVersion() && placed_.center == center &&
         placed_.size == size && placed_.kind == meshKind();
}

void Renderer::Replace() const {
  placed_.kind = meshKind();
  placed_.center = center;
  placed_.size = size;
  placed_.worldVersion = gameObject().transform().worldVersion();
  placed_.valid = true;
  placed_.boxed = placed_.reached = false;
}

const Renderer::Placed& Renderer::Placement() const {
  if (!PlacementCurrent()) Replace();
  if (!placed_.boxed) Place();
  return placed_;
}

bool Renderer::InView(const Frustum& frustum) const {
  if (!PlacementCurrent()) Replace();
  if (!placed_.boxed) {
    // Out of view by the cube alone: placed only once it reaches in (or when asked). The cube
    // is kept, so a still renderer out of view costs one test a frame.
    if (!placed_.reached) {
      placed_.reach = Reach();
      placed_.reached = true;
    }
    if (!frustum.Intersects(placed_.reach)) return false;
    Place();
  }
  return frustum.Intersects(placed_.bounds);
}

Bounds Renderer::Reach() const {
  const Transform::Pose& w = gameObject().transform().worldPose();
  const Bounds& mesh = MeshBounds(meshKind());
  // The mesh's box under center and size, in the object's units: every point of it lies within
  // |c| + |e| of the object's origin, and so, turned and scaled, within s times that of its
  // world position. Widened a little, so that rounding never rules out what the box lets in.
  const Vector3 c{center.x + size.x * mesh.center.x, center.y + size.y * mesh.center.y,
                  center.z + size.z * mesh.center.z};
  const Vector3 e{std::fabs(size.x) * mesh.extents.x, std::fabs(size.y) * mesh.extents.y,
                  std::fabs(size.z) * mesh.extents.z};
  const float s = std::max({std::fabs(w.scale.x), std::fabs(w.scale.y), std::fabs(w.scale.z)});
  const float r = s * (c.magnitude() + e.magnitude()) * 1.01f + 1e-3f;
  return {w.position, {r, r, r}};
}

void Renderer::Place() const {
  const Transform::Pose& w = gameObject().transform().worldPose();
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
  placed_.bounds = MeshBounds(placed_.kind).Transformed(m);
  placed_.boxed = true;
}

}  // namespace engine
