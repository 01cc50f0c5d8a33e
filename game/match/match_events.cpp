#include "game/match/match_events.h"

#include <array>

#include "engine/core/static_reset.h"
#include "engine/core/time.h"

namespace {
struct FrameEvents {
  std::array<MatchEvent, MatchEvents::kCapacity> list;
  std::size_t count = 0;
  int dropped = 0;
  int frame = 0;  // the frame of the newest event
};
FrameEvents events;

/// Forgets events that have gone unread since before the previous frame.
FrameEvents& Current() {
  if (events.frame < engine::Time::frameCount() - 1) {
    events.count = 0;
    events.dropped = 0;
  }
  return events;
}

// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { events = FrameEvents{}; }};
}  // namespace

void MatchEvents::Raise(MatchEventKind kind, int group, int other, engine::Vector3 where) {
  FrameEvents& e = Current();
  e.frame = engine::Time::frameCount();
  if (e.count == e.list.size()) {
    ++e.dropped;
    return;
  }
  e.list[e.count++] = MatchEvent{kind, group, other, where};
}

std::span<const MatchEvent> MatchEvents::Unread() {
  const FrameEvents& e = Current();
  return {e.list.data(), e.count};
}

void MatchEvents::MarkRead() {
  events.count = 0;
  events.dropped = 0;
}

int MatchEvents::dropped() { return Current().dropped; }
