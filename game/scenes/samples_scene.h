// The samples scene: the wandering sample characters of both animation modes, a frame-rate
// label, a spinner and the navigation rigs following a target, on a plaza cleared in the
// middle of the city. Nothing of a match runs there.
#pragma once

#include <cstdint>

/// The name the samples scene is registered under.
inline constexpr const char* kSamplesSceneName = "Samples";

struct SamplesSceneDef {
  std::uint32_t citySeed = 1;
  /// Wandering characters of each mode.
  int wanderersPerMode = 6;
  /// Half-width of the square they wander in; the plaza is cleared a little wider.
  float wanderRange = 14;
};

/// Builds the samples scene into the current engine.
void BuildSamplesScene(const SamplesSceneDef& def = {});
