#include "engine/core/handle.h"

#include <vector>

namespace engine {
namespace detail {
const Slot* g_slots = nullptr;
std::uint32_t g_slotCount = 0;
}  // namespace detail

namespace {

using detail::Slot;

struct SlotTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  // A lookup after the table is gone (a static handle read at exit) finds nothing.
  ~SlotTable() {
    detail::g_slots = nullptr;
    detail::g_slotCount = 0;
  }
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
    detail::g_slots = t.slots.data();
    detail::g_slotCount = static_cast<std::uint32_t>(t.slots.size());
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

}  // namespace engine
