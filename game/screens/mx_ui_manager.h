// Holds the four full-screen panels and shows exactly one of them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/match/match_roles.h"

class Mx_UIManager : public MatchScreens {
 public:
  engine::Handle<engine::Object> menuPanel;
  engine::Handle<engine::Object> ingamePanel;
  engine::Handle<engine::Object> timeOutPanel;
  engine::Handle<engine::Object> killedByPanel;

  void TimeOut() { Show(false, false, true, false); }
  void KilledBy() { Show(false, false, false, true); }
  /// Switches to the time-out panel, then fills it with the final ranking.
  void ShowTimeOut() override;
  /// Switches to the killed-by panel, then names who caught the player.
  void ShowKilledBy() override;

 private:
  void Show(bool menu, bool ingame, bool timeOut, bool killedBy);
};
