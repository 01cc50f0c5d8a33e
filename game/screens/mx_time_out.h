// The result panel of the time-out and last-group-standing ends: how the match ended and its
// verdict at the top (the player's place, size, kills, and how far the next title is), then the
// top three groups, and the player's own line when the player is not among them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/match/kw_game_manager.h"

class Mx_TimeOut : public engine::Component {
 public:
  static engine::Handle<Mx_TimeOut> instance;
  engine::Handle<engine::Text> name1, name2, name3;
  engine::Handle<engine::Text> rank1, rank2, rank3;
  engine::Handle<engine::Text> kill1, kill2, kill3;
  /// The player's own line: shown only when the player's group is below the top three.
  engine::Handle<engine::Object> yourLine;
  engine::Handle<engine::Text> yourPlace, yourName, yourSize, yourKills;
  /// "TIME UP!" or "LAST CROWD STANDING"; the verdict's title and details; the next title.
  engine::Handle<engine::Text> endCaption, verdictTitle, verdictDetails, progressLine;

  /// Fills the table from the final ranking.
  void TimeOutPanelActivate();
  /// A group's place in a ranking, from 1; 0 when it is not in it.
  static int PlaceOf(const Kw_GameManager::GroupList& ranking, const GroupRef& row);
  /// Reloads the active scene.
  void Restart();

 protected:
  void Awake() override { instance = this; }
};
