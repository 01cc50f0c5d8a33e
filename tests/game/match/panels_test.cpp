/*
 * Checks the match's UI panels: a switch leaves a single panel active, and the end-of-match panels
 * take their rows and names from the match data. Each test builds its scene first, drives the UI
 * or the match manager, then reads texts and active flags straight from the panel objects.
 */
#include "support/match_scene.h"

class Panels : public MatchScene {
 protected:
  Mx_UIManager& ui() { return *engine.FindObjectOfType<Mx_UIManager>(); }
  // Adds the four active flags as 0 or 1, so 1 means a single panel is up and 2 means an old one
  // was left open.
  int Visible() {
    Mx_UIManager& u = ui();
    return u.menuPanel->activeSelf() + u.ingamePanel->activeSelf() + u.timeOutPanel->activeSelf() +
           u.killedByPanel->activeSelf();
  }
};

TEST_F(Panels, EachSwitchShowsExactlyOnePanel) {
  Build();
  ui().TimeOut();
  EXPECT_EQ(Visible(), 1);
  EXPECT_TRUE(ui().timeOutPanel->activeSelf());
  ui().KilledBy();
  EXPECT_EQ(Visible(), 1);
  EXPECT_TRUE(ui().killedByPanel->activeSelf());
}

TEST_F(Panels, TimeOutTableListsTheTopThreeSizesAndKills) {
  Build();
  manager().StartGame();
  row(0)->GroupCount = 4;
  row(1)->GroupCount = 12;
  row(1)->KillCount = 2;
  row(1)->isDead = true;
  row(2)->GroupCount = 4;
  row(3)->GroupCount = 1;
  manager().StopGameByTimeOut();
  Mx_TimeOut& t = *Mx_TimeOut::instance;
  EXPECT_EQ(t.name1->text, "Group 1") << "an eliminated group keeps its last size in the table";
  EXPECT_EQ(t.rank1->text, "12");
  EXPECT_EQ(t.kill1->text, "2");
  // Groups 2 and 0 both have 4, and the later row wins the tie; group 3 with 1 falls outside the
  // three places.
  EXPECT_EQ(t.name2->text, "Group 2");
  EXPECT_EQ(t.name3->text, "Group 0");
  EXPECT_EQ(t.rank3->text, "4");
}

TEST_F(Panels, KilledByNamesTheKillerAndRestartGivesAFreshScene) {
  Build();
  manager().StartGame();
  Step();
  Kw_PlayerController::killedBy = "Group 2";
  manager().StopGameByPlayerDead();
  auto* killed = engine.FindObjectOfType<Mx_KilledBy>();
  ASSERT_NE(killed, nullptr);
  EXPECT_EQ(killed->Killedname->text, "Group 2");

  killed->Restart();
  Step();
  EXPECT_FALSE(Kw_GameManager::isGameStarted);
  EXPECT_FALSE(Kw_GameManager::isGameEnded);
  EXPECT_EQ(LeaderCount(), 0);
  EXPECT_EQ(timer().targetTime, 60);
  EXPECT_TRUE(Kw_PlayerController::killedBy.empty()) << "each scene load starts with no killer";
}
