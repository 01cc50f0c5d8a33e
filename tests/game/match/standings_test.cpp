/*
 * Checks how a running match ranks its groups, hands out the crown and ends when one group is
 * left. The fixture starts a match, writes group sizes and death flags straight into the rows, and
 * runs time on to the next tick, which rebuilds the sorted list and moves the crown. The live list
 * is read after that tick, since changed sizes reach it only there.
 */
#include <string>
#include <vector>

#include "support/match_scene.h"

class Standings : public MatchScene {
 protected:
  void Start(int leaders = 4) {
    Build({.leaderCount = leaders, .badges = leaders, .startingPeople = 0});
    StepSeconds(0.6f);  // standings tick only when 0.5 s have passed since the load
    manager().StartGame();
    Step();  // the leaders start and hide their crowns
  }
  void SetCounts(std::vector<int> counts) {
    for (std::size_t i = 0; i < counts.size(); ++i) row(static_cast<int>(i))->GroupCount = counts[i];
  }
  /// Runs to the next standings tick.
  void Tick() { StepSeconds(0.55f); }
  // Copies the ids out instead of keeping the list, because a list is emptied once a later tick
  // replaces it.
  std::vector<int> LiveIds() {
    std::vector<int> ids;
    for (const GroupRef& g : *manager().sortedDataForUI) ids.push_back(g->groupId);
    return ids;
  }
  bool Crowned(int i) { return row(i)->crownObj && row(i)->crownObj->activeSelf(); }
  // Starts at row 1: each leader's crown is its first child object, while row 0 is the player,
  // whose crown a test switches on itself.
  void CrownAll() {
    for (int i = 1; i < manager().leaderCount; ++i) {
      row(i)->crownObj = row(i)->groupLeader->transform().GetChild(0)->gameObject();
      row(i)->crownObj->SetActive(true);
    }
  }
};

TEST_F(Standings, LiveGroupsRankLargestFirstLaterRowFirstOnTiesAndDeadRowsDropOut) {
  Start();
  SetCounts({5, 2, 5, 7});
  row(1)->isDead = true;
  auto previous = manager().sortedDataForUI;
  Tick();
  // Row 3 leads with 7, rows 2 and 0 tie at 5 so the later one comes first, and dead row 1 is left
  // out; the final ranking below adds it last with its 2.
  EXPECT_EQ(LiveIds(), (std::vector<int>{3, 2, 0}));
  EXPECT_TRUE(previous->empty()) << "the old list is emptied for its holders";

  std::vector<int> final;
  for (const GroupRef& g : manager().getFinalRakings()) final.push_back(g->groupId);
  EXPECT_EQ(final, (std::vector<int>{3, 2, 0, 1}));
  row(1)->GroupCount = 9;
  EXPECT_EQ(manager().getFinalRakings().front(), row(1)) << "a dead group keeps its last size";
}

TEST_F(Standings, AHeldListStaysEmptyWhileLaterTicksReuseTheListsLetGo) {
  Start();
  SetCounts({1, 2, 3, 4});
  Tick();
  auto held = manager().sortedDataForUI;
  for (int tick = 0; tick < 4; ++tick) {
    if (tick == 2) row(2)->isDead = true;
    Tick();
    EXPECT_NE(manager().sortedDataForUI, held);
    EXPECT_TRUE(held->empty()) << "tick " << tick << " handed a held list out again";
  }
  // The sizes are 4, 2 and 1; row 2 with its 3 died during the loop.
  EXPECT_EQ(LiveIds(), (std::vector<int>{3, 1, 0})) << "nothing of an earlier tick's standings is left";
  held.reset();
  SetCounts({9, 2, 3, 4});
  Tick();
  Tick();
  EXPECT_EQ(LiveIds(), (std::vector<int>{0, 3, 1}));
}

TEST_F(Standings, TicksComeEveryHalfSecondOnlyWhileTheMatchRuns) {
  Start();
  Tick();
  const float first = manager().lastTimeCheckAllDead;
  StepSeconds(0.3f);
  EXPECT_EQ(manager().lastTimeCheckAllDead, first);
  Tick();
  EXPECT_GT(manager().lastTimeCheckAllDead, first + 0.5f);
  manager().StopGameByTimeOut();
  const float last = manager().lastTimeCheckAllDead;
  StepSeconds(2);
  EXPECT_EQ(manager().lastTimeCheckAllDead, last);
}

TEST_F(Standings, TheLastGroupAliveEndsTheMatchByLead) {
  Start();
  for (int i = 1; i < 4; ++i) row(i)->isDead = true;
  engine::ScopedLogCapture log;
  Tick();
  EXPECT_TRUE(Kw_GameManager::isGameEnded);
  EXPECT_LT(log.IndexOf("stopGameByLead"), log.IndexOf("StopGameByTimeOut"));
  // Rules out a missing line, so the two checks together prove that both lines came, the lead one
  // first.
  EXPECT_GE(log.IndexOf("stopGameByLead"), 0);
}

TEST_F(Standings, WithOneRowTheFirstTickEndsTheMatch) {
  Start(1);
  EXPECT_EQ(LeaderCount(), 0);
  EXPECT_EQ(row(0)->indicatorInstance.Get(), engine.FindObjectsOfType<Kw_Indicator>()[0]);
  Tick();
  EXPECT_TRUE(Kw_GameManager::isGameEnded);
}

TEST_F(Standings, TheCrownGoesToTheLargestGroupOnScreenAndNeverToALoneLeader) {
  Start();
  CrownAll();
  row(0)->crownObj->SetActive(true);
  SetCounts({9, 1, 1, 1});
  Tick();  // only the player is on screen
  EXPECT_FALSE(Crowned(0));

  row(2)->isLeaderOnScreen = true;
  // Row 2's 6 beats the player's 3, and row 1 is off screen, so its crown is not touched.
  SetCounts({3, 1, 6, 1});
  Tick();
  EXPECT_TRUE(Crowned(2));
  EXPECT_FALSE(Crowned(0));
  EXPECT_TRUE(Crowned(1)) << "a leader off screen keeps its crown state";
  EXPECT_EQ(manager().lastCrownLeaderID, 2);

  SetCounts({8, 1, 6, 1});
  Tick();
  EXPECT_TRUE(Crowned(0));
  EXPECT_FALSE(Crowned(2));

  row(1)->isLeaderOnScreen = true;
  row(3)->isLeaderOnScreen = true;
  SetCounts({2, 4, 6, 9});
  Tick();
  int shown = 0;
  for (int i = 0; i < 4; ++i) shown += Crowned(i);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(Crowned(3));
}

TEST_F(Standings, AnEmptyTopGroupGetsNoCrownButKeepsItsState) {
  Start();
  CrownAll();
  row(1)->isLeaderOnScreen = true;
  row(1)->crownObj->SetActive(false);
  // With the player at -1, row 1 is the largest group on screen although its count is 0: it
  // becomes the last crown id, yet its crown stays off.
  SetCounts({-1, 0, 0, 0});
  Tick();
  EXPECT_FALSE(Crowned(1));
  EXPECT_EQ(manager().lastCrownLeaderID, 1);
}
