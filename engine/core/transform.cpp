#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {

void Transform::SetPositionBelowParent(Vector3 world) { SetLocalPosition(parent_->InverseTransformPoint(world)); }

void Transform::SetRotationBelowParent(Quaternion world) {
  SetLocalRotationUnit((Quaternion::Inverse(parent_->rotation()) * world).normalized());
}

namespace {
// Stamps are never reused, so equal stamps mean the same computation of a parent's pose.
std::uint64_t g_lastStamp = 0;
}  // namespace

const Transform::Pose& Transform::WorldBelowParent() const {
  // A parent at the top (a person under whom its figure sits) is brought up to date here; a
  // deeper chain recurses through a call that is not inlined, so that the common case saves
  // no registers for levels it never reaches.
  const Transform* up = parent_;
  if (up->parent_) up->WorldBelowDeeper();
  else if (up->localChanged_) up->RefreshWorld();
  if (localChanged_ || parentStamp_ != up->stamp_) RefreshWorld();
  return world_;
}

void Transform::WorldBelowDeeper() const { WorldBelowParent(); }

void Transform::RefreshWorld() const {
  if (!parent_) {
    world_ = {localPosition_, localRotation_, localScale_};
    parentStamp_ = 0;
  } else {
    const Pose& up = parent_->world_;  // brought up to date by the caller
    // A child that sits exactly on its parent (a figure's body under the moving person) takes
    // the parent's pose as it is: the products below would give it back, zeros' signs aside.
    // Whether it does is decided again only after a change of its own.
    if (localChanged_)
      localIsIdentity_ = SameBits(localPosition_, Vector3{}) && SameBits(localRotation_, Quaternion{}) &&
                         SameBits(localScale_, Vector3::one());
    if (localIsIdentity_) world_ = up;
    else
      world_ = {up.position + up.rotation * Vector3::Scale(up.scale, localPosition_), up.rotation * localRotation_,
                Vector3::Scale(up.scale, localScale_)};
    parentStamp_ = parent_->stamp_;
  }
  stamp_ = ++g_lastStamp;
  localChanged_ = false;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  const Pose& w = world();
  return w.position + w.rotation * Vector3::Scale(w.scale, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Pose& w = this->world();
  const Vector3 s = w.scale;
  const Vector3 v = Quaternion::Inverse(w.rotation) * (world - w.position);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(v.x, s.x), safeDiv(v.y, s.y), safeDiv(v.z, s.z)};
}

void Transform::LookAt(Vector3 target) {
  const Vector3 dir = target - position();
  if (dir.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(dir));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  const Vector3 p = position();
  const Quaternion q = rotation();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Invalidate();
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(q);
  }
  owner_->OnParentChanged();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->gameObject().name == name) return c;
  return nullptr;
}

void Transform::CollectActiveHierarchy(std::vector<Transform*>& out) {
  if (!owner_->activeInHierarchy()) return;
  out.push_back(this);
  for (Transform* child : children_) child->CollectActiveHierarchy(out);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace engine
