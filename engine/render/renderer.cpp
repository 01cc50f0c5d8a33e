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
Renderer::Renderer(const MeshKind* kind) : kind_(kind) { Registry().push_back(this); }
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

// Inline: the visibility pass runs it for every renderer every frame.
inline const Transform::Pose& Renderer::Refresh() const {
  std::uint64_t version = 0;
  const Transform::Pose& w = gameObject().transform().worldPose(version);
  const MeshKind kind = meshKind();
  if (!placed_.valid || placed_.kind != kind || !(placed_.center == center) || !(placed_.size == size)) {
    placed_.kind = kind;
    placed_.center = center;
    placed_.size = size;
    placed_.shapeReach = ShapeReach();
    placed_.valid = true;
    placed_.boxed = placed_.reached = false;
  }
  if (placed_.worldVersion != version) {
    placed_.worldVersion = version;
    placed_.boxed = placed_.reached = false;
  }
  return w;
}

const Renderer::Placed& Renderer::Placement() const {
  const Transform::Pose& w = Refresh();
  if (!placed_.boxed) Place(w);
  return placed_;
}

bool Renderer::InView(const Frustum& frustum) const {
  const Transform::Pose& w = Refresh();
  if (!placed_.boxed) {
    // Out of view by the cube alone: placed only once it reaches in (or when asked). The cube
    // is kept, so a still renderer out of view costs one test a frame.
    if (!placed_.reached) {
      placed_.reach = ReachOf(w, placed_.shapeReach);
      placed_.reached = true;
    }
    if (!frustum.Intersects(placed_.reach)) return false;
    Place(w);
  }
  return frustum.Intersects(placed_.bounds);
}

float Renderer::ShapeReach() const {
  const Bounds& mesh = MeshBounds(meshKind());
  // The mesh's box under center and size, in the object's units: every point of it lies within
  // |c| + |e| of the object's origin.
  const Vector3 c{center.x + size.x * mesh.center.x, center.y + size.y * mesh.center.y,
                  center.z + size.z * mesh.center.z};
  const Vector3 e{std::fabs(size.x) * mesh.extents.x, std::fabs(size.y) * mesh.extents.y,
                  std::fabs(size.z) * mesh.extents.z};
  return c.magnitude() + e.magnitude();
}

Bounds Renderer::ReachOf(const Transform::Pose& w, float shapeReach) {
  // Turned and scaled, the shape lies within s times its reach of the world position. Widened
  // a little, so that rounding never rules out what the box lets in.
  const float s = std::max({std::fabs(w.scale.x), std::fabs(w.scale.y), std::fabs(w.scale.z)});
  const float r = s * shapeReach * 1.01f + 1e-3f;
  return {w.position, {r, r, r}};
}

Bounds Renderer::Reach() const { return ReachOf(gameObject().transform().worldPose(), ShapeReach()); }

void Renderer::Place(const Transform::Pose& w) const {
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
