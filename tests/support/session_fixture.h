// Whole sessions of the game played in a test: the log kept off the terminal, and the screen
// size that a session's window option set put back for the tests after it.
#pragma once

#include <gtest/gtest.h>

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture() { engine::Log::SetStderr(false); }
  ~SessionFixture() override {
    engine::Log::SetStderr(true);
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }

  /// A headless run of seed 3.
  static Options Headless() {
    Options o;
    o.headless = true;
    o.seed = 3;
    return o;
  }
};
