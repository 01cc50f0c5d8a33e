// Begin detection by sorted overlap lists, as Box2D's sensors do it: each step lists the pairs
// of colliders that touch, sorted by their slots, and a pair that was not in the previous
// step's list has begun. A pair names both colliders by slot and by the serial each got when it
// was registered, so a reused slot begins afresh. Internal to the physics folder.
#pragma once

#include <box2d/b2_math.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class TouchList {
 public:
  struct Touch {
    std::uint64_t slots;  // lower slot in the high half
    std::uint32_t serialA, serialB;
    b2Vec2 point;
    bool trigger;
  };

  void Reserve(std::size_t n) {
    now_.reserve(n);
    before_.reserve(n);
  }

  /// Two colliders touch in this step (each pair once).
  void Add(int slotA, std::uint32_t serialA, int slotB, std::uint32_t serialB, b2Vec2 point, bool trigger) {
    if (slotB < slotA) {
      std::swap(slotA, slotB);
      std::swap(serialA, serialB);
    }
    now_.push_back({static_cast<std::uint64_t>(slotA) << 32 | static_cast<std::uint32_t>(slotB), serialA, serialB,
                    point, trigger});
  }

  /// Ends the step: calls `began(touch)` for each touch of this step that the previous step did
  /// not have, in slot order, then keeps this step's list for the next.
  template <class Began>
  void EndStep(Began&& began) {
    Sort();
    std::size_t j = 0;
    for (const Touch& t : now_) {
      while (j < before_.size() && before_[j].slots < t.slots) ++j;
      const bool wentOn = j < before_.size() && before_[j].slots == t.slots && before_[j].serialA == t.serialA &&
                          before_[j].serialB == t.serialB;
      if (!wentOn) began(t);
    }
    before_.swap(now_);
    now_.clear();
  }

  /// Adds to this step the touches of the previous step that `keep(touch)` says go on
  /// unchanged.
  template <class Keep>
  void CarryOver(Keep&& keep) {
    for (const Touch& t : before_)
      if (keep(t)) now_.push_back(t);
  }

  static int SlotA(const Touch& t) { return static_cast<int>(t.slots >> 32); }
  static int SlotB(const Touch& t) { return static_cast<int>(t.slots & 0xffffffffu); }

 private:
  void Sort();

  std::vector<Touch> now_;     // this step's, then sorted
  std::vector<Touch> before_;  // the previous step's, sorted
};

}  // namespace engine
