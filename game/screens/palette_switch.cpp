/*
 * Stores the palette choice as 1 or 0 and reads it back; a stored 0 still counts as a choice, so
 * it overrides a setting of true.
 */
#include "game/screens/palette_switch.h"

#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"

GroupPalette PaletteSwitch::Current() {
  const bool safe = engine::PlayerPrefs::HasKey(kKey) ? engine::PlayerPrefs::GetInt(kKey, 0) != 0
                                                      : engine::Settings::Get().colourSafePalette;
  return safe ? GroupPalette::ColourSafe : GroupPalette::Standard;
}

void PaletteSwitch::Set(GroupPalette palette) {
  engine::PlayerPrefs::SetInt(kKey, palette == GroupPalette::ColourSafe ? 1 : 0);
}
