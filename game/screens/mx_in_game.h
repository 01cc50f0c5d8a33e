// The in-game display: time left, the kills of the leading group and the live top three,
// rewritten every physics step while a match runs. Reads the match state only.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/match/kw_game_manager.h"
#include "game/match/kw_game_timer.h"

class Mx_InGame : public engine::Component {
 public:
  /// Copied from the timer's own label.
  engine::Handle<engine::Text> timeTxt;
  /// KillCount of the group at the top of the standings, whichever it is.
  engine::Handle<engine::Text> killNumTxt;
  engine::Handle<engine::Text> player1, player2, player3;
  /// Beside each ranking line, the colour of that group's current look.
  engine::Handle<engine::Image> look1, look2, look3;
  engine::Handle<Kw_GameManager> gm;
  /// The standings as last read.
  std::shared_ptr<Kw_GameManager::GroupList> data;
  engine::Handle<Kw_GameTimer> gt;

  /// One refresh of the display.
  void FirstStep();

 protected:
  void Start() override;
  void FixedUpdate() override { FirstStep(); }
};
