// The per-match counts that the crowd and the camera keep and the match manager tests and
// starts over at each start. The components that keep them name them as the game always has
// (Kw_Follower::TotalFollowersCount, Kw_OnScreenObjsCount::ObjectCount); those are references
// to these.
#pragma once

struct MatchCounters {
  /// People that have run their start step; never falls during a match.
  static int startedPeople;
  /// Counted objects a camera sees; set to 0 at a start while some may be in view, so it can
  /// go negative.
  static int onScreenObjects;
};
