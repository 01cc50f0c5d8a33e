// Holds the full-screen panels (menu, in-game, verdict, time-out, killed-by) and shows exactly
// one of them. The leaders' badges and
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
  /// The verdict over the stopped match; none in a scene without one.
  engine::Handle<engine::Object> verdictPanel;
  /// The canvas of the world markers: drawn while no result panel is shown.
  engine::Handle<engine::Canvas> markerCanvas;

  void TimeOut() { Show(false, false, true, false, false); }
  void KilledBy() { Show(false, false, false, true, false); }
  /// Switches to the verdict panel and writes the verdict into it.
  void ShowVerdict(const MatchVerdict& verdict) override;
  /// Switches to the time-out panel, then fills it with the final ranking.
  void ShowTimeOut() override;
  /// Switches to the killed-by panel, then names who caught the player.
  void ShowKilledBy() override;

 private:
  void Show(bool menu, bool ingame, bool timeOut, bool killedBy, bool verdict);
};
