// Every screen-space element of the game scene, laid out for the window's shape: the
// main menu, the in-game display, the verdict of a match's end, the two result panels (one
// panel shown at a time by
// Mx_UIManager) and one badge with its leader marker per roster row. The badges draw over the
// drag pad and under the panels; the panels' buttons sit over both, so a press on a button
// never steers. Decoration takes no touches: the drag pad under it still gets the drag.
#pragma once

#include <array>
#include <vector>

#include "engine/core/handle.h"
#include "engine/platform/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scenes/hud_layout.h"

class Kw_Indicator;
class Kw_MarkerLayout;
class Mx_InGame;
class Mx_KilledBy;
class Mx_Menu;
class Mx_TimeOut;
class Mx_UIManager;
class Mx_Verdict;

/// The canvas of the screens (menu, in-game display, result panels), by name.
inline constexpr const char* kScreensCanvasName = "Canvas";
/// The canvas of the leaders' badges and pointers, by name.
inline constexpr const char* kBadgeCanvasName = "Badge Canvas";

struct HudDef {
  /// Badges, one per roster row, in roster order (the match manager binds them in creation order).
  int badges = 10;
  /// Where the edge markers sit, as a fraction of the half screen: inside the border, so the
  /// arrow beyond the labels stays on screen.
  float markerEdge = 0.78f;
  /// Canvas orders: the drag pad is at -1.
  int badgeSortingOrder = 0;
  int panelSortingOrder = 10;
};

struct HudRefs {
  engine::Handle<Mx_UIManager> ui;
  engine::Handle<Mx_Menu> menu;
  engine::Handle<Mx_InGame> inGame;
  engine::Handle<Mx_TimeOut> timeOut;
  engine::Handle<Mx_KilledBy> killedBy;
  /// The verdict shown alone between the end of a match and its result panel.
  engine::Handle<Mx_Verdict> verdict;
  engine::Handle<engine::Button> playButton;
  engine::Handle<engine::Button> timeOutRestart;
  engine::Handle<engine::Button> killedByRestart;
  /// The match timer's own label: hidden; the in-game display copies it, so that the "T-UP!"
  /// the timer writes as it stops never shows.
  engine::Handle<engine::Text> timerText;
  /// The game's sound, switched by the menu.
  engine::Handle<engine::AudioSource> sound;
  std::vector<engine::Handle<Kw_Indicator>> badges;
  /// The blocks the layout places, and what places them.
  std::array<engine::Handle<engine::RectTransform>, kHudBlockCount> blocks;
  engine::Handle<HudLayouter> layouter;
  /// Keeps the badges apart and off the panels below.
  engine::Handle<Kw_MarkerLayout> markerLayout;
  /// The in-game display's panels that badges and pointers keep clear of.
  std::vector<engine::Handle<engine::RectTransform>> markerFreePanels;
};

/// The height of a row of the time-out table, from the table's centre: rows 0 to 2 are the top
/// three, row 3 is left free for a line of its own.
float ResultTableRowY(int row);

/// Builds the screens into the current scene; the menu is shown, the other panels hidden.
HudRefs BuildHud(const HudDef& def = {});
