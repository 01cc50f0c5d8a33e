// The game scene: the city, its waypoints, the roster, the player's leader, the templates of
// a person and a computer leader, the badges, the timer and the panels.
#pragma once

#include <cstdint>

#include "engine/core/engine.h"

struct GameSceneDef {
  /// Rows of the roster, the player's included.
  int leaderCount = 10;
  /// Streets of the waypoint grid in each direction and the distance between them (m).
  int streets = 9;
  float blockSize = 24.0f;
};

/// The name the game scene is registered under.
inline constexpr const char* kGameSceneName = "Game";

/// Builds the game scene into the current engine.
void BuildGameScene(const GameSceneDef& def = {});
/// Registers every scene of the game with the engine, in build order.
void RegisterGameScenes(engine::Engine& engine);
