// The player's difficulty: stored in the preferences once picked, the settings' until then, and
// the numbers the computer leaders and people are built with.
#include <filesystem>
#include <fstream>

#include "engine/physics/circle_collider.h"
#include "engine/platform/player_prefs.h"
#include "game/agents/kw_leader.h"
#include "game/agents/kw_trigger_search.h"
#include "game/match/difficulty.h"
#include "game/scenes/templates.h"
#include "support/test_world.h"

using engine::PlayerPrefs;
using engine::Settings;
using Level = Settings::Difficulty;

namespace {

// Preferences outlast a single test, so the stored pick is deleted both before and after; a
// leftover one would change the difficulty that later tests see.
class Difficulty : public TestWorld {
 protected:
  Difficulty() { PlayerPrefs::DeleteKey(StoredDifficulty::kKey); }
  ~Difficulty() override { PlayerPrefs::DeleteKey(StoredDifficulty::kKey); }
};

TEST_F(Difficulty, APickIsStoredAndOutlivesAReload) {
  EXPECT_EQ(StoredDifficulty::Get(), Settings::Get().difficulty) << "no pick yet: the settings' difficulty";
  StoredDifficulty::Set(Level::Hard);
  // Reads the preferences afresh, so the pick has to have been saved and not just held in memory.
  PlayerPrefs::Reload();
  EXPECT_EQ(StoredDifficulty::Get(), Level::Hard);
  // Comparing addresses shows that Numbers hands out the settings' own entry and not a copy.
  EXPECT_EQ(&StoredDifficulty::Numbers(), &Settings::Get().rivals(Level::Hard));
}

TEST_F(Difficulty, AStoredValueThatNamesNoDifficultyIsForgottenWithOneLogLine) {
  for (const int bad : {-1, 3, 70}) {
    SCOPED_TRACE(bad);
    // Written past StoredDifficulty::Set to plant a bad value. The first Get logs, removes the key
    // and falls back to the settings; the second finds no key and has nothing to log.
    PlayerPrefs::SetInt(StoredDifficulty::kKey, bad);
    engine::ScopedLogCapture log;
    EXPECT_EQ(StoredDifficulty::Get(), Settings::Get().difficulty);
    EXPECT_EQ(StoredDifficulty::Get(), Settings::Get().difficulty);
    EXPECT_EQ(log.lines().size(), 1u) << "once, not at every read";
    EXPECT_FALSE(PlayerPrefs::HasKey(StoredDifficulty::kKey));
  }
}

TEST_F(Difficulty, APickSurvivesADamagedPreferencesFile) {
  StoredDifficulty::Set(Level::Easy);
  const std::filesystem::path file = PlayerPrefs::path();
  ASSERT_FALSE(file.empty());
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the reload. The Difficulty line is whole and the last line is the damaged one: the pick must
  // be kept in spite of it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "throng-prefs 1\nDifficulty\t0\nsave\t+x\n";
  PlayerPrefs::Reload();
  EXPECT_EQ(StoredDifficulty::Get(), Level::Easy);
  // Removes the files set aside for damaged preferences; rfind from position 0 tests whether the
  // name starts with that prefix.
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind("prefs.damaged-", 0) == 0) std::filesystem::remove(e.path());
}

TEST_F(Difficulty, TheTemplatesAreBuiltWithTheCurrentDifficultysNumbers) {
  for (const Level d : {Level::Easy, Level::Hard}) {
    SCOPED_TRACE(Settings::DifficultyName(d));
    // The templates take their numbers when they are built, so the pick comes first. The second
    // round shows that nothing lingers from the first.
    StoredDifficulty::Set(d);
    const Settings::Rivals& n = Settings::Get().rivals(d);
    engine::Object& leader = LeaderTemplate();
    const Kw_Leader& ai = *leader.GetComponent<Kw_Leader>();
    EXPECT_FLOAT_EQ(ai.followingSpeed, static_cast<float>(n.leaderSpeed));
    EXPECT_FLOAT_EQ(ai.followingAccel, static_cast<float>(n.leaderAcceleration));
    EXPECT_FLOAT_EQ(ai.graceSeconds, static_cast<float>(n.leaderGraceSeconds));
    EXPECT_FLOAT_EQ(leader.GetComponent<engine::CircleCollider>()->radius, static_cast<float>(n.leaderTouchRadius));
    EXPECT_EQ(ai.scanTrigger->scanArea, n.scannerScanArea);
    EXPECT_FLOAT_EQ(ai.scanTrigger->GetComponent<engine::CircleCollider>()->radius,
                    static_cast<float>(n.scannerRadius));
    // The goal is reached where the leader touches a person standing on it.
    EXPECT_LT(ai.reachDistance, n.leaderTouchRadius + n.memberTouchRadius);
    // The reach may be cut below the constant to suit small touch radii, but not raised above it.
    EXPECT_LE(ai.reachDistance, Kw_Leader::kReachDistance);
    engine::Object& person = PersonTemplate();
    EXPECT_FLOAT_EQ(person.GetComponent<engine::CircleCollider>()->radius, static_cast<float>(n.memberTouchRadius));
  }
}

}  // namespace
