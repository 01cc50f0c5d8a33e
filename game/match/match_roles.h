// What the match manager asks of the parts of a scene it does not own: the player's leader,
// a computer leader, a group badge, the follow camera and the result screens. Each of those
// components derives from its role here, so the manager (and a reader of this folder) needs
// nothing from the agents', player's, camera's or screens' folders; the leaders' roles also
// let the other parts tell which row a leader they meet belongs to.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_verdict.h"

/// The player's leader.
class MatchPlayer : public engine::Component {
 public:
  /// Takes row 0 of the roster: its leader, crown and material. Called as the manager enables.
  virtual void SetUp() = 0;
  /// The match starts: the leader runs and takes the drag.
  virtual void startPlayer() = 0;
  /// The match ends: the leader stops where it is and idles.
  virtual void haltPlayer() = 0;
  /// What the end offers the player once its verdict has been seen: the rating panel and the ads.
  virtual void offerEndOfMatch() = 0;
  /// The row this leader leads (row 0 once set up); null before.
  virtual const GroupRef& row() const = 0;
  /// The LeaderName of the group that caught this leader; empty unless it was caught.
  virtual std::string caughtBy() const = 0;
};

/// A computer leader, placed by the manager at the start of a match.
class MatchLeader : public engine::Component {
 public:
  /// The roster row this leader leads.
  virtual void LeadRow(const GroupRef& row) = 0;
  /// The row it leads; null until placed.
  virtual const GroupRef& row() const = 0;
};

/// A group's badge; the manager hands one to each row at the start of a match.
class GroupBadge : public engine::Component {
 public:
  /// Becomes the row's badge (the row's indicatorInstance), without binding to it yet.
  virtual void AssignTo(const GroupRef& row) = 0;
  /// Binds the badge to the row: its marker follows the row's leader, in the row's colour.
  virtual void setUpIndicator(const GroupRef& row) = 0;
};

/// The follow camera.
class MatchCamera : public engine::Component {
 public:
  /// The match starts: the camera follows the player's leader from now on.
  virtual void StartFollowing() = 0;
};

/// The panels a match's end shows.
class MatchScreens : public engine::Component {
 public:
  /// The verdict alone, over the stopped match, before the result panel.
  virtual void ShowVerdict(const MatchVerdict& verdict) = 0;
  /// The time-out result (also shown when one group is left): the final ranking.
  virtual void ShowTimeOut() = 0;
  /// The player's leader was caught: who caught it.
  virtual void ShowKilledBy() = 0;
};
