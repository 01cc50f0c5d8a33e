// Position, rotation and scale of an object, relative to its parent.
#pragma once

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
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
  }
  /// The product of the scales up the parent chain (rotation ignored).
  Vector3 lossyScale() const;

  struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;  // lossy
  };
  /// Position, rotation and lossy scale in the world, in one walk up the parents.
  Pose worldPose() const;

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
  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
};

}  // namespace engine
