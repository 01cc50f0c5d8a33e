// Generation-checked references. Anything that derives from Trackable can be held by a
// Handle<T> across frames; once the thing is destroyed the handle reads as empty, even if
// its memory is reused.
#pragma once

#include <cstdint>
#include <cstddef>
#include <type_traits>

namespace engine {

class Trackable {
 public:
  Trackable();
  virtual ~Trackable();
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;

  std::uint32_t handleSlot() const { return slot_; }
  std::uint32_t handleGeneration() const { return generation_; }

 private:
  std::uint32_t slot_;
  std::uint32_t generation_;
};

namespace detail {
struct Slot {
  Trackable* ptr = nullptr;
  std::uint32_t generation = 0;
};
/// The slot table as a lookup reads it: kept in step with the table by handle.cpp. Plain
/// globals, so that a lookup is a bounds check and one load, inlined where the handle is read.
extern const Slot* g_slots;
extern std::uint32_t g_slotCount;

/// The thing alive in `slot` at `generation`, or null.
inline Trackable* Resolve(std::uint32_t slot, std::uint32_t generation) {
  if (slot >= g_slotCount) return nullptr;
  const Slot& s = g_slots[slot];
  return s.generation == generation ? s.ptr : nullptr;
}
/// Starts loading the table entry of `slot`, for a loop that reads many handles ahead. The
/// address is worked out as a number and not checked against the table's size: a prefetch of
/// any address is harmless, and GCC 12 drops a prefetch that sits under that check.
inline void PrefetchSlot(std::uint32_t slot) {
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(g_slots) + std::uintptr_t{slot} * sizeof(Slot)));
}
}  // namespace detail

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) {
    if (p) {
      slot_ = p->handleSlot();
      generation_ = p->handleGeneration();
    }
  }
  Handle(T& p) : Handle(&p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  /// The referenced thing, or null once it is destroyed.
  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(detail::Resolve(slot_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  /// Needs no complete T, so a handle to a forward-declared type can be tested.
  explicit operator bool() const { return generation_ != 0 && detail::Resolve(slot_, generation_) != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { generation_ = 0; }
  /// Starts loading what Get() reads first, for a loop over many handles.
  void Prefetch() const {
    if (generation_ != 0) detail::PrefetchSlot(slot_);
  }

 private:
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;  // 0 never names a live thing
};

}  // namespace engine
