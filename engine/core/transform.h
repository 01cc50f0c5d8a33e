// Position, rotation and scale of an object, relative to its parent. The pose in the world is
// kept once computed, with the stamp of the parent's pose it was computed from; it is computed
// again only when read after this transform or one above it changed. A move therefore costs
// nothing below the moved transform until someone asks.
#pragma once

#include <cstdint>
#include <cstring>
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
    if (SameBits(p, localPosition_)) return;
    localPosition_ = p;
    Invalidate();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { SetLocalRotationUnit(q.normalized()); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    Invalidate();
  }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

  Vector3 position() const { return parent_ ? world().position : localPosition_; }
  // Inline for a transform at the top, as most of a crowd is: its world pose is its own.
  void SetPosition(Vector3 world) { parent_ ? SetPositionBelowParent(world) : SetLocalPosition(world); }
  Quaternion rotation() const { return parent_ ? world().rotation : localRotation_; }
  void SetRotation(Quaternion world) {
    parent_ ? SetRotationBelowParent(world) : SetLocalRotationUnit(world.normalized());
  }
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
  /// worldPose() and worldVersion() in one walk.
  const Pose& worldPose(std::uint64_t& version) const {
    const Pose& p = world();
    version = stamp_;
    return p;
  }
  /// Changes whenever the world pose may have changed (this transform's or an ancestor's
  /// move, turn, scale or re-parenting), so a cache built on the pose knows when to rebuild.
  std::uint64_t worldVersion() const {
    world();
    return stamp_;
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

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
  /// Where the fields a pose query reads begin, for a loop that prefetches transforms ahead.
  const void* poseFields() const { return &parent_; }

 private:
  friend class Engine;
  const Pose& world() const {
    if (parent_) return WorldBelowParent();
    if (localChanged_) RefreshWorld();
    return world_;
  }
  const Pose& WorldBelowParent() const;
  [[gnu::noinline]] void WorldBelowDeeper() const;
  void RefreshWorld() const;
  void SetPositionBelowParent(Vector3 world);
  void SetRotationBelowParent(Quaternion world);
  /// Marks the world pose stale; transforms below see it by the changed stamp.
  void Invalidate() { localChanged_ = true; }
  // Setting a value the transform already holds (a still crowd sets its pose every frame)
  // keeps the world pose and its stamp, so nothing below or beside is computed again. Bit for
  // bit: a zero's sign may matter to whoever reads the pose.
  static bool SameBits(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static bool SameBits(Quaternion a, Quaternion b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  void SetLocalRotationUnit(Quaternion q) {
    if (SameBits(q, localRotation_)) return;
    localRotation_ = q;
    Invalidate();
  }

  // What a pose query reads comes first, together, so that a pass over many transforms
  // loads as few cache lines of each as it can.
  Transform* parent_ = nullptr;
  mutable bool localChanged_ = true;
  mutable bool localIsIdentity_ = false;   // the local pose is exactly nothing, as last refreshed
  mutable std::uint64_t stamp_ = 0;        // unique to each computation of world_
  mutable std::uint64_t parentStamp_ = 0;  // the parent's stamp when world_ was computed
  mutable Pose world_{};
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
  Object* owner_;
  std::vector<Transform*> children_;
};

}  // namespace engine
