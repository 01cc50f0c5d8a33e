/*
 * Keeps the player's pick as an integer preference, checked on reading rather than on writing.
 */
#include "game/match/difficulty.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"

using engine::Settings;

StoredDifficulty::Level StoredDifficulty::Get() {
  if (!engine::PlayerPrefs::HasKey(kKey)) return Settings::Get().difficulty;
  const int stored = engine::PlayerPrefs::GetInt(kKey, static_cast<int>(Settings::Get().difficulty));
  // Checked while still an int, so a stored -1 or kDifficulties is never cast to a Level.
  if (stored >= 0 && stored < Settings::kDifficulties) return static_cast<Level>(stored);
  engine::Log::Warning("preference " + std::string(kKey) + " " + std::to_string(stored) +
                       " names no difficulty; forgotten, playing " +
                       Settings::DifficultyName(Settings::Get().difficulty));
  // With the key gone, the next call returns early above and the warning is not repeated.
  engine::PlayerPrefs::DeleteKey(kKey);
  return Settings::Get().difficulty;
}

void StoredDifficulty::Set(Level level) { engine::PlayerPrefs::SetInt(kKey, static_cast<int>(level)); }

StoredDifficulty::Level StoredDifficulty::Next(Level level) {
  // The last level, kDifficulties - 1, gives kDifficulties % kDifficulties = 0, the first.
  return static_cast<Level>((static_cast<int>(level) + 1) % Settings::kDifficulties);
}

const Settings::Rivals& StoredDifficulty::Numbers() { return Settings::Get().rivals(Get()); }
