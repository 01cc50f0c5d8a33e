// Counts, process-wide, how many of the objects that carry it a camera sees.
#pragma once

#include "engine/core/component.h"
#include "game/match/match_counters.h"

class Kw_OnScreenObjsCount : public engine::Component {
 public:
  /// Reset to 0 at match start while some counted objects may be visible, so it can go negative.
  static inline int& ObjectCount = MatchCounters::onScreenObjects;

  void OnBecameVisible() override { ++ObjectCount; }
  void OnBecameInvisible() override { --ObjectCount; }
};
