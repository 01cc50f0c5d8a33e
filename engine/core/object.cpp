/*
 * Allocates scene objects from pools, attaches components and caches whether an object is active
 * within its hierarchy. A changed active flag or parent leads to RefreshActiveInHierarchy, which
 * works down the subtree. The engine is told where the effective state flips.
 */
#include "engine/core/object.h"

#include <cassert>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

Object::Object(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine), transform_(*this) {}

Object::~Object() = default;

void* Object::operator new(std::size_t size) {
  if (size == sizeof(Object)) return SlabPool::Of<Object>().Allocate();
  return SlabPool::AllocateSized(size, alignof(Object));
}

void Object::operator delete(void* p, std::size_t size) noexcept { SlabPool::FreeSized(p, size, alignof(Object)); }

void* Object::operator new(std::size_t size, SlabPool& pool) {
  assert(size <= pool.blockSize() && "Object: made in a pool of smaller blocks");
  (void)size;
  return pool.Allocate();
}

void Object::operator delete(void* p, SlabPool& /*pool*/) noexcept { SlabPool::Free(p); }

SlabPool& Object::ChildPool() {
  // Never deleted, so objects freed during process exit still have their pool.
  static SlabPool& pool = *new SlabPool(sizeof(Object), alignof(Object));
  return pool;
}

void Object::SetLayer(int layer) { layer_ = layer; }

Component* Object::FindMarked(unsigned char mark) const {
  for (const auto& c : components_)
    if (c->kindMarks() & mark) return c.get();
  return nullptr;
}

void Object::Attach(std::unique_ptr<Component> component, std::type_index type) {
  Component& c = *component;
  // Owner and list entry come first, so the engine's callback can already reach the object and
  // find the component on it.
  c.object_ = this;
  components_.push_back(std::move(component));
  engine_->OnComponentAttached(c, type);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void Object::OnParentChanged() { RefreshActiveInHierarchy(); }

void Object::RefreshActiveInHierarchy() {
  const Transform* p = transform_.parent();
  // Reads the parent's cached flag, so parents must be refreshed before children. An object with
  // activeSelf_ true under an inactive parent gets false here and keeps its own flag for later.
  const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  const bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed) engine_->SyncLifecycleTree(*this);
  for (Transform* child : transform_.children()) child->gameObject().RefreshActiveInHierarchy();
}

}  // namespace engine
