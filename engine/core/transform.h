// Position, rotation and scale of an object, relative to its parent. The pose in the world is
// kept once computed and marked stale, down the whole subtree, when any of it changes: a frame
// asks for world positions far more often than it moves things.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace engine {

class Object;

class Transform : public Trackable {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}

  Object& gameObject() const { return *owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Invalidate();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    Invalidate();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Invalidate();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  Vector3 position() const { return parent_ ? world().position : localPosition_; }
  void SetPosition(Vector3 world);
  Quaternion rotation() const { return parent_ ? world().rotation : localRotation_; }
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
  }
  /// The product of the scales up the parent chain (rotation ignored).
  Vector3 lossyScale() const { return parent_ ? world().scale : localScale_; }

  struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;  // lossy
  };
  /// Position, rotation and lossy scale in the world; walks up the parents only when stale.
  const Pose& worldPose() const { return world(); }
  /// Changes whenever the world pose may have changed (this transform's or an ancestor's
  /// move, turn, scale or re-parenting), so a cache built on the pose knows when to rebuild.
  std::uint32_t worldVersion() const { return worldVersion_; }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

  /// Turns so that forward points at `target`; up stays as close to world up as it can.
  void LookAt(Vector3 target);
  void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
  /// Rotates by Euler degrees about the local axes.
  void Rotate(Vector3 eulerDeg) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDeg)); }

  Transform* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, else the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<std::size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform& root();
  /// The direct child with this exact name, or null.
  Transform* Find(std::string_view name) const;
  bool IsChildOf(const Transform& ancestor) const;
  /// Appends this transform and every one under it whose object is active, depth first.
  void CollectActiveHierarchy(std::vector<Transform*>& out);

 private:
  friend class Engine;
  const Pose& world() const {
    if (!worldValid_) RefreshWorld();
    return world_;
  }
  void RefreshWorld() const;
  /// Marks the world pose of this transform and of everything under it stale.
  void Invalidate() {
    if (worldValid_) InvalidateTree();
  }
  void InvalidateTree();

  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
  // A valid pose implies valid poses all the way up, so a stale one has only stale ones below.
  mutable Pose world_{};
  mutable bool worldValid_ = false;
  std::uint32_t worldVersion_ = 0;
};

}  // namespace engine
