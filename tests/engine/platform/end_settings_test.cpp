// The end's key of the settings: how long a match's verdict shows before its ads. A good value
// is taken, a bad one keeps the default with one log line, and the shipped file holds the
// documented default.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/settings.h"

using engine::Settings;

namespace {

TEST(EndSettings, TheVerdictsDelayTakesZeroToTenSecondsAndKeepsItsDefaultOtherwise) {
  const struct {
    const char* json;
    double expected;
    int logLines;
  } cases[] = {
      {R"({"resultBeforeAdsSeconds": 0})", 0, 0},
      {R"({"resultBeforeAdsSeconds": 10})", 10, 0},
      {R"({"resultBeforeAdsSeconds": 2.25})", 2.25, 0},
      {R"({"resultBeforeAdsSeconds": -0.5})", 1.5, 1},
      {R"({"resultBeforeAdsSeconds": 10.5})", 1.5, 1},
      {R"({"resultBeforeAdsSeconds": "1"})", 1.5, 1},
      {R"({})", 1.5, 0},
  };
  engine::Log::SetStderr(false);
  for (const auto& c : cases) {
    engine::ScopedLogCapture log;
    EXPECT_DOUBLE_EQ(Settings::Parse(c.json, "test").resultBeforeAdsSeconds, c.expected) << c.json;
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.json;
  }
  engine::Log::SetStderr(true);
}

TEST(EndSettings, TheShippedFileHoldsTheDocumentedDefault) {
  Settings::Reload();
  EXPECT_DOUBLE_EQ(Settings::Get().resultBeforeAdsSeconds, Settings{}.resultBeforeAdsSeconds);
}

}  // namespace
