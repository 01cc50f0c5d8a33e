// The base of everything the renderer draws: a mesh under the object's transform with one
// material. Reading material() gives the renderer its own copy of the shared material the
// first time, so changing it changes this renderer only; sharedMaterial() never copies.
// Its matrix and bounds are kept until the transform, `center`, `size` or the mesh change.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/bounds.h"
#include "engine/render/frustum.h"
#include "engine/render/material.h"
#include "engine/render/matrix4x4.h"
#include "engine/render/mesh.h"

namespace engine {

class Renderer : public Component {
 public:
  /// Mesh-space placement under the object: the mesh is scaled by `size`, then moved by
  /// `center` (both in the object's local units).
  Vector3 center;
  Vector3 size = Vector3::one();

  const MaterialRef& sharedMaterial() const { return material_; }
  /// Replaces the material; a copy made earlier by material() is dropped.
  void SetSharedMaterial(MaterialRef material);
  /// This renderer's own material: a copy of the shared one made on the first call, then the
  /// same copy every time. Null when the renderer has no material.
  const MaterialRef& material();
  /// Makes `material` this renderer's own: material() returns it without copying.
  void SetMaterial(MaterialRef material);
  /// The material drawn this frame (may be null: drawn white).
  const Material* drawnMaterial() const { return material_.get(); }

  /// Read through a pointer to the kind's field, not a virtual call: the visibility pass asks
  /// every renderer every frame.
  MeshKind meshKind() const { return *kind_; }
  /// Object transform, then center and size.
  const Matrix4x4& localToWorldMatrix() const { return Placement().matrix; }
  /// The world-space box around the drawn mesh.
  const Bounds& bounds() const { return Placement().bounds; }
  /// Whether any of the world box may lie inside `frustum`. A renderer that moved and is far
  /// out of view is ruled out without placing it (its matrix and bounds wait until read).
  bool InView(const Frustum& frustum) const;
  /// A cube about the object's world position that holds the whole world box, found without
  /// placing: cheaper than bounds() for a pass that only needs to rule the renderer out.
  Bounds Reach() const;
  /// Whether the main camera saw this renderer at the last visibility pass.
  bool isVisible() const { return visible_; }

  /// Every renderer alive, in creation order (inactive ones included).
  static const std::vector<Renderer*>& All();

  ~Renderer() override;

 protected:
  /// `kind` is where the subclass keeps its mesh's kind; it outlives the renderer's use of it.
  explicit Renderer(const MeshKind* kind);

 private:
  friend class VisibilityModule;
  // Checked first on every read, so it leads; the matrix, read only for drawing, comes last.
  struct Placed {
    bool valid = false;    // kind, center and size name the current shape
    bool boxed = false;    // bounds and matrix are built for the shape at worldVersion
    bool reached = false;  // reach is found for it
    MeshKind kind{};
    float shapeReach = 0;  // how far the shape reaches from the object's origin, in its units
    std::uint64_t worldVersion = 0;
    Vector3 center, size;  // what the placement is of, beside the transform's version
    Bounds reach;          // Reach() of the placement: a renderer out of view waits on it
    Bounds bounds;
    Matrix4x4 matrix;
  };
  const Placed& Placement() const;
  /// Brings the kept shape and version up to the current transform, center, size and mesh:
  /// what no longer holds is dropped, nothing is built. Returns the world pose.
  const Transform::Pose& Refresh() const;
  /// Builds the matrix and bounds of the current placement.
  void Place(const Transform::Pose& w) const;
  static Bounds ReachOf(const Transform::Pose& w, float shapeReach);
  float ShapeReach() const;

  const MeshKind* kind_;
  bool visible_ = false;
  bool ownsInstance_ = false;
  mutable Placed placed_;
  MaterialRef material_;
};

}  // namespace engine
