// The end of a match as the player meets it: the player's leader is stopped once, the verdict
// shows alone for resultBeforeAdsSeconds, then come the end's offers (the rating panel and the
// ads) and the result panel; with no delay, all of it as the match stops. And what the verdict
// says for each kind of end.
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/player_prefs.h"
#include "game/match/kw_game_manager.h"
#include "game/match/match_roles.h"
#include "game/match/match_verdict.h"
#include "support/match_scene.h"
#include "support/test_world.h"

namespace {

using Journal = std::vector<std::string>;

// Stand-ins for the player and the screens that write what the manager asks of them, in order,
// into one journal.
class JournalPlayer : public MatchPlayer {
 public:
  Journal* journal = nullptr;
  GroupRef data;
  void SetUp() override {}
  void startPlayer() override {}
  void haltPlayer() override { journal->push_back("halt"); }
  void offerEndOfMatch() override { journal->push_back("offer"); }
  const GroupRef& row() const override { return data; }
  std::string caughtBy() const override { return "Onyx"; }
};

class JournalScreens : public MatchScreens {
 public:
  Journal* journal = nullptr;
  void ShowVerdict(const MatchVerdict& v) override { journal->push_back("verdict " + v.Title()); }
  void ShowTimeOut() override { journal->push_back("time-out"); }
  void ShowKilledBy() override { journal->push_back("killed-by"); }
};

class EndFlow : public TestWorld {
 protected:
  /// A fresh scene: a manager with three rows, the player's the largest, and the two stand-ins.
  Kw_GameManager& Build(float delay) {
    journal.clear();
    delay_ = delay;
    if (!registered_) engine.RegisterScene("End", [this] { BuildScene(); });
    registered_ = true;
    EXPECT_TRUE(engine.LoadScene("End"));
    return *Kw_GameManager::Instance;
  }
  void BuildScene() {
    engine::CreateObject("Screens").AddComponent<JournalScreens>().journal = &journal;
    engine::Object& leader = engine::CreateObject("Player");
    leader.AddComponent<JournalPlayer>().journal = &journal;
    auto& gm = engine::CreateObject("GameManager").AddComponent<Kw_GameManager>();
    for (int i = 0; i < 3; ++i) {
      gm.data.push_back(std::make_shared<Kw_GroupData>());
      gm.data.back()->groupId = i;
      gm.data.back()->GroupCount = i == 0 ? 30 : 10 - i;
    }
    gm.data[0]->groupLeader = leader;
    gm.resultBeforeAdsSeconds = delay_;
  }
  float delay_ = 0;
  bool registered_ = false;
  Journal journal;
};

TEST_F(EndFlow, EveryEndStopsThePlayerOnceAndShowsOneResult) {
  struct Case {
    const char* what;
    void (Kw_GameManager::*stop)();
    const char* panel;
  };
  const Case cases[] = {
      {"time-out", &Kw_GameManager::StopGameByTimeOut, "time-out"},
      {"caught", &Kw_GameManager::StopGameByPlayerDead, "killed-by"},
      {"last group standing", &Kw_GameManager::stopGameByLead, "time-out"},
  };
  for (const float delay : {0.0f, 1.5f})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", delay " + std::to_string(delay));
      Kw_GameManager& gm = Build(delay);
      (gm.*c.stop)();
      StepSeconds(3);
      auto count = [this](const std::string& what) { return std::count(journal.begin(), journal.end(), what); };
      EXPECT_EQ(count("halt"), 1);
      EXPECT_EQ(count("offer"), 1) << "one rating draw and one request for each ad";
      EXPECT_EQ(count(c.panel), 1);
      EXPECT_EQ(journal.back(), c.panel) << "the result panel comes last";
    }
}

TEST_F(EndFlow, TheVerdictShowsAloneForTheDelayThenTheOffersAndTheResult) {
  struct Case {
    float delay;
    Journal atStop, beforeDelay, afterDelay;
  };
  const Case cases[] = {
      // No delay: everything within the stop, the offers before the panel.
      {0, {"halt", "offer", "time-out"}, {"halt", "offer", "time-out"}, {"halt", "offer", "time-out"}},
      {1.5f,
       {"halt", "verdict YOU WIN!"},
       {"halt", "verdict YOU WIN!"},
       {"halt", "verdict YOU WIN!", "offer", "time-out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay));
    Kw_GameManager& gm = Build(c.delay);
    gm.StopGameByTimeOut();
    EXPECT_EQ(journal, c.atStop);
    EXPECT_TRUE(Kw_GameManager::isGameEnded) << "the match is over while the verdict shows";
    EXPECT_EQ(gm.resultPending(), c.delay > 0);
    StepSeconds(c.delay > 0 ? c.delay - 0.1f : 1);
    EXPECT_EQ(journal, c.beforeDelay);
    StepSeconds(0.2f);
    EXPECT_EQ(journal, c.afterDelay);
    EXPECT_FALSE(gm.resultPending());
  }
}

TEST(Verdict, SaysHowTheMatchEndedForThePlayer) {
  struct Case {
    bool caught;
    int place;
    const char* killer;
    bool newBest;
    const char* title;
    const char* details;
  };
  const Case cases[] = {
      {false, 1, "", false, "YOU WIN!", "SIZE 42   KILLS 3"},
      {false, 1, "", true, "YOU WIN!", "SIZE 42   KILLS 3   NEW BEST!"},
      {false, 2, "", false, "2ND PLACE", "SIZE 42   KILLS 3"},
      {false, 3, "", true, "3RD PLACE", "SIZE 42   KILLS 3   NEW BEST!"},
      {false, 10, "", false, "10TH PLACE", "SIZE 42   KILLS 3"},
      {false, 11, "", false, "11TH PLACE", "SIZE 42   KILLS 3"},
      {false, 12, "", false, "12TH PLACE", "SIZE 42   KILLS 3"},
      {false, 13, "", false, "13TH PLACE", "SIZE 42   KILLS 3"},
      {false, 21, "", false, "21ST PLACE", "SIZE 42   KILLS 3"},
      {false, 112, "", false, "112TH PLACE", "SIZE 42   KILLS 3"},
      // Caught outranks a first place; the title names the killer, the details the place.
      {true, 1, "Onyx", false, "CAUGHT BY ONYX", "1ST PLACE   SIZE 42   KILLS 3"},
      {true, 7, "Onyx", false, "CAUGHT BY ONYX", "7TH PLACE   SIZE 42   KILLS 3"},
      {true, 7, "", false, "CAUGHT!", "7TH PLACE   SIZE 42   KILLS 3"},
  };
  for (const Case& c : cases) {
    const MatchVerdict v = MatchVerdict::Decide(c.caught, c.place, 42, 3, c.killer, c.newBest);
    EXPECT_EQ(v.Title(), c.title) << c.place;
    EXPECT_EQ(v.Details(), c.details) << c.place;
  }
  EXPECT_EQ(MatchVerdict{}.Title(), "") << "no end, no verdict";
}

// The verdict of a real match: the place comes from the final ranking, NEW BEST from the stored
// best, and only a match that ran is scored.
class VerdictOfAMatch : public MatchScene {};

TEST_F(VerdictOfAMatch, ThePlaceIsTheFinalRankingsAndNewBestBeatsTheStoredBest) {
  struct Match {
    std::vector<int> sizes;  // row 0 is the player's
    bool caught;
    const char* title;
    bool newBest;
  };
  const Match matches[] = {
      {{30, 5, 9, 2}, false, "YOU WIN!", true},
      {{20, 25, 9, 2}, false, "2ND PLACE", false},  // under the best of 30
      {{31, 31, 9, 2}, false, "2ND PLACE", true},   // a tie ranks the later row first, but 31 beats 30
      {{0, 25, 9, 2}, true, "CAUGHT BY GROUP 1", false},
  };
  Build();
  for (const Match& m : matches) {
    SCOPED_TRACE(m.title);
    ASSERT_TRUE(engine.LoadScene("Match"));
    manager().StartGame();
    for (std::size_t i = 0; i < m.sizes.size(); ++i) row(static_cast<int>(i))->GroupCount = m.sizes[i];
    Kw_PlayerController::killedBy = "Group 1";
    if (m.caught) manager().StopGameByPlayerDead();
    else manager().StopGameByTimeOut();
    EXPECT_EQ(manager().verdict.Title(), m.title);
    EXPECT_EQ(manager().verdict.newBest, m.newBest);
  }
  // A stop of an ended match (nothing runs) scores nothing, however large the crowd.
  row(0)->GroupCount = 500;
  manager().StopGameByTimeOut();
  EXPECT_FALSE(manager().verdict.newBest);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BestScore"), 31);
}

}  // namespace
