// Holds the four full-screen panels and shows exactly one of them. The leaders' badges and
// pointers belong to the world under the panels and are hidden while a result is shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "game/match/match_roles.h"

class Mx_UIManager : public MatchScreens {
 public:
  engine::Handle<engine::Object> menuPanel;
  engine::Handle<engine::Object> ingamePanel;
  engine::Handle<engine::Object> timeOutPanel;
  engine::Handle<engine::Object> killedByPanel;
  /// The canvas of the world markers: drawn while no result panel is shown.
  engine::Handle<engine::Canvas> markerCanvas;

  void TimeOut() { Show(false, false, true, false); }
  void KilledBy() { Show(false, false, false, true); }
  /// Switches to the time-out panel, then fills it with the final ranking.
  void ShowTimeOut() override;
  /// Switches to the killed-by panel, then names who caught the player.
  void ShowKilledBy() override;

 private:
  void Show(bool menu, bool ingame, bool timeOut, bool killedBy);
};
