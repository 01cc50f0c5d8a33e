// The base of every behaviour attached to an object. A component overrides only the
// moments it uses; the engine calls them in the frame order of engine.h.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/slab_pool.h"

namespace engine {

class Object;
class Transform;
class Engine;
class Collider;    // engine/physics
struct Collision;  // engine/physics

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override = default;

  // Made in its type's pool by Object::AddComponent, so that the components of one type lie
  // together in the order they were made; any other new takes the pool of its size. The delete
  // finds the block's pool from its address, whichever new made it.
  static void* operator new(std::size_t size) {
    return SlabPool::AllocateSized(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  }
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    return SlabPool::AllocateSized(size, static_cast<std::size_t>(alignment));
  }
  static void* operator new(std::size_t size, SlabPool& pool) {
    assert(size <= pool.blockSize() && "Component: made in the pool of a smaller type");
    (void)size;
    return pool.Allocate();
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    SlabPool::FreeSized(p, size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  }
  static void operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept {
    SlabPool::FreeSized(p, size, static_cast<std::size_t>(alignment));
  }
  // Called only when a constructor throws inside new (pool).
  static void operator delete(void* p, SlabPool& /*pool*/) noexcept { SlabPool::Free(p); }

  Object& gameObject() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;

  bool enabled() const { return enabled_; }
  /// Enabling or disabling calls OnEnable / OnDisable when the object is active.
  void SetEnabled(bool on);
  /// Enabled, on an object that is active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const { return live_; }
  /// The marks of a type that per-frame passes look up on many objects (each such type claims
  /// one bit, names it `kKindMark` and says `using KindMarked = itself`): GetComponent finds it
  /// by the bit instead of a dynamic_cast. Taken so far: 1 RectTransform, 2 Graphic,
  /// 4 CanvasGroup (engine/ui).
  unsigned char kindMarks() const { return kindMarks_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // --- scheduling by operation name: the name is kept for cancelling and logging.
  template <class C>
  void Invoke(std::string_view name, void (C::*operation)(), float delay) {
    ScheduleCall(
        name, [this, operation] { (static_cast<C*>(this)->*operation)(); }, delay, 0);
  }
  template <class C>
  void InvokeRepeating(std::string_view name, void (C::*operation)(), float delay, float period) {
    ScheduleCall(
        name, [this, operation] { (static_cast<C*>(this)->*operation)(); }, delay, period);
  }
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

  // --- routines: run to their first wait at once, then resumed by the engine.
  int StartCoroutine(Routine routine);

 protected:
  friend class Engine;
  friend class Object;

  /// Called by the constructor of a marked type (see kindMarks).
  void AddKindMark(unsigned char mark) { kindMarks_ |= mark; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The per-frame moments. A component that does not override one reaches the base version
  // the first time and is then left out of that moment for good: a crowd of thousands pays
  // only for the moments it uses. An override calls the base version only to leave the moment
  // for good (when a module has taken the work over, say).
  virtual void FixedUpdate() { unusedMoments_ |= kFixedUpdate; }
  virtual void Update() { unusedMoments_ |= kUpdate; }
  virtual void LateUpdate() { unusedMoments_ |= kLateUpdate; }
  virtual void OnGUI() { unusedMoments_ |= kOnGUI; }
  virtual void OnDestroy() {}

 public:
  // Called by the physics and render layers; public so that those layers can deliver them.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(Collision& /*collision*/) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}

 private:
  void ScheduleCall(std::string_view name, std::function<void()> call, float delay, float period);

  enum Moment : unsigned char { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kOnGUI = 8 };
  Object* object_ = nullptr;
  std::uint64_t serial_ = 0;  // creation order across the engine
  unsigned char unusedMoments_ = 0;
  unsigned char kindMarks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable has run and OnDisable has not
  bool started_ = false;
  bool destroying_ = false;
};

}  // namespace engine

#include "engine/core/object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine
