#include "engine/core/handle.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Trackable* ptr = nullptr;
  std::uint32_t generation = 0;
};

struct SlotTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Trackable::Trackable() {
  SlotTable& t = Table();
  if (t.freeSlots.empty()) {
    slot_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  } else {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  }
  Slot& s = t.slots[slot_];
  generation_ = ++s.generation;
  if (generation_ == 0) generation_ = ++s.generation;  // skip the empty generation on wrap
  s.ptr = this;
}

Trackable::~Trackable() {
  SlotTable& t = Table();
  Slot& s = t.slots[slot_];
  s.ptr = nullptr;
  ++s.generation;
  t.freeSlots.push_back(slot_);
}

namespace detail {
Trackable* Resolve(std::uint32_t slot, std::uint32_t generation) {
  const SlotTable& t = Table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.ptr : nullptr;
}
}  // namespace detail

}  // namespace engine
