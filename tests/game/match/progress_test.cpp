// The player's record across runs: the titles the best score earns and how far the next one
// is, the counts each end adds, and a damaged preferences file, which costs the damaged count
// alone.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "game/match/best_score.h"
#include "game/match/player_progress.h"

using engine::PlayerPrefs;

namespace {

// Clears the stored preferences before and after each test, because they are static and kept in a
// file: a count left over would shift the next test's sums. Log output to stderr is off meanwhile,
// and back on at the end.
class Progress : public ::testing::Test {
 protected:
  Progress() {
    engine::Log::SetStderr(false);
    PlayerPrefs::DeleteAll();
  }
  ~Progress() override {
    PlayerPrefs::DeleteAll();
    engine::Log::SetStderr(true);
  }
  static MatchVerdict Ended(bool caught, int place, int size, int kills) {
    return MatchVerdict::Decide(caught, place, size, kills, "Onyx", false);
  }
};

TEST_F(Progress, TheBestScoreEarnsTitlesAndTellsHowFarTheNextIs) {
  struct Case {
    int best;
    const char* title;
    const char* next;
  };
  // Each threshold belongs to the title it opens: 19 is still ROOKIE with 1 to go, while 20 is
  // already STREET LEADER with 50 - 20 = 30 to go. Past the last title there is no distance to
  // work out, even at INT_MAX.
  const Case cases[] = {
      {0, "ROOKIE", "NEXT TITLE: STREET LEADER AT 20 (20 TO GO)"},
      {19, "ROOKIE", "NEXT TITLE: STREET LEADER AT 20 (1 TO GO)"},
      {20, "STREET LEADER", "NEXT TITLE: CROWD CAPTAIN AT 50 (30 TO GO)"},
      {149, "BLOCK BOSS", "NEXT TITLE: CITY CHIEF AT 150 (1 TO GO)"},
      {250, "LEGEND", "TOP TITLE: LEGEND"},
      {INT_MAX, "LEGEND", "TOP TITLE: LEGEND"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerProgress::TitleFor(c.best).name, c.title) << c.best;
    EXPECT_EQ(PlayerProgress::NextTitleLine(c.best), c.next) << c.best;
  }
}

TEST_F(Progress, EachEndCountsItsMatchWinKillsAndTheCrowdStillLed) {
  PlayerProgress::Count(Ended(false, 1, 40, 3));
  PlayerProgress::Count(Ended(false, 3, 10, 5));
  PlayerProgress::Count(Ended(true, 6, 0, 1));
  // So the 12 are not added and first place is no win: people led are 40 + 10 + 0 = 50, with one
  // win. Best kills is the largest of 3, 5, 1 and 2, not their sum.
  PlayerProgress::Count(Ended(true, 1, 12, 2));  // caught with people around: nobody is led at the end
  const PlayerProgress p = PlayerProgress::Get();
  EXPECT_EQ(p.matchesPlayed, 4);
  EXPECT_EQ(p.wins, 1);
  EXPECT_EQ(p.bestKills, 5);
  EXPECT_EQ(p.peopleLed, 50);
}

TEST_F(Progress, CountsStopAtTheLargestIntAndANegativeOneReadsAsZero) {
  PlayerPrefs::SetInt(PlayerProgress::kMatchesKey, INT_MAX - 1);
  PlayerPrefs::SetInt(PlayerProgress::kPeopleLedKey, INT_MAX - 5);
  PlayerPrefs::SetInt(PlayerProgress::kWinsKey, -7);
  // The first pass brings the matches to INT_MAX and the second must leave them there. Adding 100
  // people to INT_MAX - 5 would overflow, so that sum is held at the limit too.
  for (int i = 0; i < 2; ++i) PlayerProgress::Count(Ended(false, 1, 100, 0));
  const PlayerProgress p = PlayerProgress::Get();
  EXPECT_EQ(p.matchesPlayed, INT_MAX);
  EXPECT_EQ(p.peopleLed, INT_MAX);
  EXPECT_EQ(p.wins, 2) << "a negative count starts again from 0";
}

TEST_F(Progress, ADamagedCountIsSetAsideAndTheOtherKeysSurvive) {
  const std::filesystem::path file = PlayerPrefs::path();
  ASSERT_FALSE(file.empty());
  {
    // The enclosing block closes the stream, so the text is written out before Reload reads it.
    std::ofstream f(file, std::ios::trunc);
    f << "throng-prefs 1\nBestScore\t60\nBestKills\t4\nMatchesPlayed\t1x2\nPeopleLed\t300\nWins\t3\n";
  }
  PlayerPrefs::Reload();
  engine::ScopedLogCapture log;
  PlayerProgress p = PlayerProgress::Get();
  EXPECT_EQ(p.bestScore, 60);
  EXPECT_EQ(p.bestKills, 4);
  EXPECT_EQ(p.peopleLed, 300);
  EXPECT_EQ(p.wins, 3);
  EXPECT_EQ(p.matchesPlayed, 0) << "the damaged count alone reads as none";
  EXPECT_EQ(PlayerProgress::TitleFor(p.bestScore).name, "CROWD CAPTAIN");

  // Counting a match writes the preferences again; the damaged file must be set aside by then, not
  // lost.
  PlayerProgress::Count(Ended(false, 2, 20, 1));
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
    aside += e.path().filename().string().rfind("prefs.damaged-", 0) == 0;
  EXPECT_EQ(aside, 1) << "the damaged file is kept beside the new one";
  EXPECT_FALSE(log.lines().empty()) << "one line says what was wrong";

  // A new run reads the rewritten file whole.
  PlayerPrefs::Reload();
  p = PlayerProgress::Get();
  // The damaged count went 0 + 1, and the people 300 + 20. Second place adds no win, and a crowd
  // of 20 leaves the best of 60 alone.
  EXPECT_EQ(p.matchesPlayed, 1);
  EXPECT_EQ(p.wins, 3);
  EXPECT_EQ(p.peopleLed, 320);
  EXPECT_EQ(BestScore::Get(), 60);
}

}  // namespace
