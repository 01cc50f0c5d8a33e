// The game scene: the city, its waypoints, the roster, the player's leader, the templates of
// a person and a computer leader, the badges, the timer and the panels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/color.h"

#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "game/monetisation/offline_record.h"
#include "game/scenes/city.h"

struct GameSceneDef {
  /// Rows of the roster, the player's included.
  int leaderCount = 10;
  /// The city's seed: the same seed builds the same streets.
  std::uint32_t citySeed = 1;
  /// People at the start of a match, and the cap on people started in one.
  int startingPeople = 100;
  int peopleLimit = 500;
  /// People each of the two spawn schedules asks for every half second; a fraction carries over.
  float peoplePerSpawnTick = 1;
  /// The crowd the city is sized for; 0: startingPeople.
  int cityPeople = 0;
  /// Length of a match in seconds.
  float matchSeconds = 60;
  /// A fixed configuration record for the ad manager instead of the backend's (its package:
  /// the settings' when empty).
  std::optional<OfflineRecord> adRecord;
};

/// `def` with the crowd of a match: the people at the start, their cap and the refill of
/// `crowd`, in the default city. `people` > 0 asks for that many at the start instead: the
/// cap and the refill scale with them, and the city grows or shrinks to keep the street area
/// per person of `crowd` in the default city.
GameSceneDef WithCrowd(GameSceneDef def, const engine::Settings::Crowd& crowd, int people);

/// The city of the scene: the default city for the default crowd, and for another crowd a
/// city grown or shrunk to the same street area per person.
CityDef GameCityDef(const GameSceneDef& def);

/// The name the game scene is registered under.
inline constexpr const char* kGameSceneName = "Game";

/// The colour of each roster row, row 0 (the player's) first.
std::vector<engine::Color> RosterColours(int rows);

/// Builds the game scene into the current engine.
void BuildGameScene(const GameSceneDef& def = {});
/// Registers every scene of the game with the engine, in build order; the game scene is built
/// from `def`.
void RegisterGameScenes(engine::Engine& engine, const GameSceneDef& def = {});
