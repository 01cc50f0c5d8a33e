#include "game/match/match_counters.h"

#include "engine/core/static_reset.h"

int MatchCounters::startedPeople = 0;
int MatchCounters::onScreenObjects = 0;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] {
  MatchCounters::startedPeople = 0;
  MatchCounters::onScreenObjects = 0;
}};
}  // namespace
