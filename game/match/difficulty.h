// The difficulty the player plays at: the stored preference "Difficulty" once the player has
// picked one in the menu, the settings' difficulty before that; and the numbers it sets.
#pragma once

#include "engine/platform/settings.h"

class StoredDifficulty {
 public:
  static constexpr const char* kKey = "Difficulty";
  using Level = engine::Settings::Difficulty;

  /// The player's pick; a stored value that names no difficulty costs one log line, is
  /// forgotten, and the settings' difficulty holds.
  static Level Get();
  /// Stores the player's pick.
  static void Set(Level level);
  /// The next difficulty after `level`, wrapping from hard to easy.
  static Level Next(Level level);
  /// The numbers the current difficulty sets, with the settings file's keys over its preset.
  static const engine::Settings::Rivals& Numbers();
};
