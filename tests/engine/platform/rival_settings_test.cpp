// The rivals' numbers in the settings: each difficulty starts from its preset, the file's
// per-difficulty keys count for one and its top-level keys for every difficulty, over those;
// every bad value keeps what it would have had with one log line.
#include <string>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/test_world.h"

using engine::Settings;
using Level = Settings::Difficulty;

namespace {

// The first four tests hand JSON text straight to Settings::Parse, while the last drops the loaded
// settings with Reload and reads the shipped file through Get. Expected numbers come mostly from
// Settings::Preset, so retuning a preset needs no edit here as long as the ordering between
// difficulties holds. Log lines are counted through a ScopedLogCapture that must exist before the
// settings are read.
constexpr Level kLevels[] = {Level::Easy, Level::Normal, Level::Hard};

TEST(RivalSettings, FileKeysOverThePresetsKeyByKey) {
  // The text sets leaderGraceSeconds twice on purpose: 4 at the top level and 2 under hard. Hard
  // must end with 4, which shows that the top-level value is laid over the difficulty's own and
  // not the other way round.
  const Settings s = Settings::Parse(
      R"({"leaderAcceleration": 12, "leaderGraceSeconds": 4,
          "rivalPresets": {"hard": {"leaderSpeed": 7, "leaderGraceSeconds": 2}, "easy": {"scannerScanArea": 3}}})",
      "test");
  for (const Level d : kLevels) {
    SCOPED_TRACE(Settings::DifficultyName(d));
    const Settings::Rivals& r = s.rivals(d);
    const Settings::Rivals preset = Settings::Preset(d);
    EXPECT_EQ(r.leaderAcceleration, 12) << "a top-level key counts for every difficulty";
    EXPECT_EQ(r.leaderTouchRadius, preset.leaderTouchRadius) << "a key the file leaves out keeps the preset's";
    EXPECT_EQ(r.leaderSpeed, d == Level::Hard ? 7 : preset.leaderSpeed);
    EXPECT_EQ(r.leaderGraceSeconds, 4) << "a top-level key wins over a difficulty's own";
    EXPECT_EQ(r.scannerScanArea, d == Level::Easy ? 3 : preset.scannerScanArea);
  }
}

// Only the order between difficulties is checked, not the numbers, so presets can be tuned freely
// while Easy stays the mildest and Hard the harshest.
TEST(RivalSettings, TheDefaultsArePresetsThatDiffer) {
  const Settings s;
  EXPECT_EQ(s.difficulty, Level::Normal);
  // Harder rivals are faster, touch farther and are harmless for less time.
  EXPECT_LT(s.rivals(Level::Easy).leaderSpeed, s.rivals(Level::Normal).leaderSpeed);
  EXPECT_LT(s.rivals(Level::Normal).leaderSpeed, s.rivals(Level::Hard).leaderSpeed);
  EXPECT_LT(s.rivals(Level::Easy).leaderTouchRadius, s.rivals(Level::Hard).leaderTouchRadius);
  EXPECT_GT(s.rivals(Level::Easy).leaderGraceSeconds, s.rivals(Level::Hard).leaderGraceSeconds);
}

TEST(RivalSettings, EachBadValueKeepsWhatItHadWithOneLogLine) {
  const Settings::Rivals normal = Settings::Preset(Level::Normal);
  // Each case sets exactly one of real and whole and leaves the other null, because a double field
  // and an int field need different member pointer types. The check tells them apart by testing
  // real for null.
  const struct {
    const char* json;
    double got;  // the leaderSpeed or scannerScanArea the case reads
    double Settings::Rivals::*real;
    int Settings::Rivals::*whole;
    Level difficulty;
    int logLines;
  } cases[] = {
      {R"({"leaderSpeed": 6.5})", 6.5, &Settings::Rivals::leaderSpeed, nullptr, Level::Normal, 0},
      {R"({"leaderSpeed": 0})", normal.leaderSpeed, &Settings::Rivals::leaderSpeed, nullptr, Level::Normal, 1},
      {R"({"leaderSpeed": "fast"})", normal.leaderSpeed, &Settings::Rivals::leaderSpeed, nullptr, Level::Normal, 1},
      {R"({"scannerScanArea": 2.5})", static_cast<double>(normal.scannerScanArea), nullptr,
       &Settings::Rivals::scannerScanArea, Level::Normal, 1},
      {R"({"scannerScanArea": 21})", static_cast<double>(normal.scannerScanArea), nullptr,
       &Settings::Rivals::scannerScanArea, Level::Normal, 1},
      {R"({"rivalPresets": {"normal": {"leaderSpeed": -1}}})", normal.leaderSpeed, &Settings::Rivals::leaderSpeed,
       nullptr, Level::Normal, 1},
      {R"({"rivalPresets": "hard"})", normal.leaderSpeed, &Settings::Rivals::leaderSpeed, nullptr, Level::Normal, 1},
      {R"({"rivalPresets": {"insane": {"leaderSpeed": 9}, "hard": 3}})", Settings::Preset(Level::Hard).leaderSpeed,
       &Settings::Rivals::leaderSpeed, nullptr, Level::Hard, 2},
  };
  engine::Log::SetStderr(false);
  for (const auto& c : cases) {
    // A new capture for each case, made before Parse, so the count holds that case's lines alone.
    engine::ScopedLogCapture log;
    const Settings s = Settings::Parse(c.json, "test");
    const Settings::Rivals& r = s.rivals(c.difficulty);
    // An int field is widened to double here, so both kinds compare with got. For 2.5 in
    // scannerScanArea the preset's whole number must come back, not a 2 cut from the fraction. The
    // last case expects two lines: one for the unknown name "insane" and one for "hard" being a
    // number instead of an object.
    EXPECT_EQ(c.real ? r.*c.real : r.*c.whole, c.got) << c.json;
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.json;
  }
  // The switch outlives the test, so it is turned back on for whatever runs next in the same
  // process.
  engine::Log::SetStderr(true);
}

// The text mixes two good values with two bad ones: 150 and 1.5 are taken silently, while the
// limit of 100001 and the startingPeople inside "hard" cost one line each and change nothing.
TEST(RivalSettings, TheCrowdIsTheSameAtEveryDifficulty) {
  engine::Log::SetStderr(false);
  engine::ScopedLogCapture log;
  const Settings s = Settings::Parse(
      R"({"startingPeople": 150, "peopleLimit": 100001, "peopleRefillPerTick": 1.5,
          "rivalPresets": {"hard": {"startingPeople": 90}}})",
      "test");
  EXPECT_EQ(s.crowd.startingPeople, 150) << "a difficulty sets no crowd";
  EXPECT_EQ(s.crowd.peopleLimit, Settings::Crowd{}.peopleLimit);
  EXPECT_EQ(s.crowd.peopleRefillPerTick, 1.5);
  EXPECT_EQ(log.lines().size(), 2u) << "the cap out of range, the crowd key in a preset";
  engine::Log::SetStderr(true);
}

TEST(RivalSettings, TheDifficultyIsOneOfThreeNames) {
  engine::Log::SetStderr(false);
  for (const Level d : kLevels) {
    engine::ScopedLogCapture log;
    // The name is taken from DifficultyName, so this is a round trip: the spelling the code gives
    // out must be the one Parse accepts.
    const std::string json = std::string(R"({"difficulty": ")") + Settings::DifficultyName(d) + "\"}";
    EXPECT_EQ(Settings::Parse(json, "test").difficulty, d);
    EXPECT_TRUE(log.lines().empty());
  }
  // Names match by exact case, so "Hard" is refused, and a number is not taken as an index into
  // the difficulties. Both fall back to Normal with one line.
  for (const char* bad : {R"({"difficulty": "Hard"})", R"({"difficulty": 2})"}) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(Settings::Parse(bad, "test").difficulty, Level::Normal) << bad;
    EXPECT_EQ(log.lines().size(), 1u) << bad;
  }
  engine::Log::SetStderr(true);
}

TEST(RivalSettings, TheShippedFileHoldsThePresetsOfTheCode) {
  Settings::Reload();
  // Reload only drops what was loaded and the file is read at the next Get, so a capture placed
  // between the two sees whatever the reading logs.
  engine::ScopedLogCapture log;
  const Settings& s = Settings::Get();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(s.difficulty, Level::Normal);
  for (const Level d : kLevels) {
    SCOPED_TRACE(Settings::DifficultyName(d));
    // The fields are compared one by one, so a field added to Rivals is checked against the file
    // only once it gets its own line here.
    const Settings::Rivals& r = s.rivals(d);
    const Settings::Rivals p = Settings::Preset(d);
    EXPECT_EQ(r.leaderSpeed, p.leaderSpeed);
    EXPECT_EQ(r.leaderAcceleration, p.leaderAcceleration);
    EXPECT_EQ(r.leaderTouchRadius, p.leaderTouchRadius);
    EXPECT_EQ(r.memberTouchRadius, p.memberTouchRadius);
    EXPECT_EQ(r.scannerRadius, p.scannerRadius);
    EXPECT_EQ(r.scannerScanArea, p.scannerScanArea);
    EXPECT_EQ(r.leaderGraceSeconds, p.leaderGraceSeconds);
  }
  const Settings::Crowd crowd;
  EXPECT_EQ(s.crowd.startingPeople, crowd.startingPeople);
  EXPECT_EQ(s.crowd.peopleLimit, crowd.peopleLimit);
  EXPECT_EQ(s.crowd.peopleRefillPerTick, crowd.peopleRefillPerTick);
}

}  // namespace
