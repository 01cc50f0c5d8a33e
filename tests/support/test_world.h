// A headless engine for tests: fixed 30 fps frames, a fixed seed, no log on stderr.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ecs/system.h"
#include "engine/input/input.h"

class TestWorld : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 30.0f;

  TestWorld() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // tests make no sound
    engine::Log::SetStderr(false);
    engine::Random::InitState(7);
    engine.AddModule(input);
    engine.AddModule(systems);
  }
  ~TestWorld() override { engine::Log::SetStderr(true); }

  /// Runs `n` frames of `dt` seconds each.
  void Step(int n = 1, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  /// Runs frames until `seconds` of game time have passed.
  void StepSeconds(float seconds, float dt = kFrame) { Step(static_cast<int>(seconds / dt + 0.5f), dt); }

  engine::Engine engine;
  engine::InputModule input;
  engine::SystemRunner systems;
};
