// An object of the scene: a name, a tag, a physics layer, an active flag, a transform and
// a list of components. Objects are created and destroyed through the Engine.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/slab_pool.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Engine;

class Object : public Trackable {
 public:
  std::string name;
  std::string tag;

  ~Object() override;

  // Objects come from pools, in the order they are made: a pass over many objects'
  // transforms reads them in order. The engine makes objects with a parent in a pool of their
  // own (see Engine::CreateObject).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return *engine_; }

  int layer() const { return layer_; }
  void SetLayer(int layer);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Deactivating an object deactivates everything under it.
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    T* made;
    if constexpr (SlabPool::Pooled(sizeof(T), alignof(T))) {
      made = new (SlabPool::Of<T>()) T(std::forward<Args>(args)...);
    } else {
      made = new T(std::forward<Args>(args)...);
    }
    std::unique_ptr<Component> owned(made);
    Attach(std::move(owned), std::type_index(typeid(T)));
    return *made;
  }
  /// The first component of type T (or derived from it), or null.
  template <class T>
  T* GetComponent() const {
    if constexpr (requires { requires std::is_same_v<typename T::KindMarked, T>; }) {
      return static_cast<T*>(FindMarked(T::kKindMark));
    } else {
      for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  /// Depth first from this object; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children()) child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The first component that carries `mark` (see Component::kindMarks), or null.
  Component* FindMarked(unsigned char mark) const;

 private:
  friend class Engine;
  friend class Transform;
  Object(Engine& engine, std::string name);
  static void* operator new(std::size_t size, SlabPool& pool);
  static void operator delete(void* p, SlabPool& pool) noexcept;  // when the constructor throws
  /// Where objects made under a parent go.
  static SlabPool& ChildPool();
  void Attach(std::unique_ptr<Component> component, std::type_index type);
  void OnParentChanged();
  void RefreshActiveInHierarchy();

  Engine* engine_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool destroyed_ = false;
};

}  // namespace engine
