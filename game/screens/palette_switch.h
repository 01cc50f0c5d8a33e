// Which palette the groups' looks wear: the player's own choice, stored as "ColourSafe" in the
// preferences once the menu's palette button has been pressed, else the `colourSafePalette`
// setting.
#pragma once

#include "game/match/group_palette.h"

struct PaletteSwitch {
  static constexpr const char* kKey = "ColourSafe";
  static GroupPalette Current();
  /// Stores the player's choice.
  static void Set(GroupPalette palette);
};
