// The in-game display and the ranking board: what they write from the standings and the timer,
// and what they leave alone.
#include "engine/ui/text.h"
#include "game/screens/kw_ranking_ui.h"
#include "game/screens/mx_in_game.h"
#include "support/hud_scene.h"

namespace {

// Feeds the in-game display and the ranking board with chosen standings and checks the lines they
// write. Play starts a match through the button, Standings replaces the manager's sorted list, and
// then either FirstStep is called directly or the engine is stepped so that the component runs by
// itself. Group sizes and kills are read from the rows, so they are set before that write.
class InGame : public HudScene {
 protected:
  Mx_InGame& display() { return *hud.inGame; }
  /// Starts the match from the menu, then fixes the standings to these rows.
  void Standings(std::initializer_list<int> rows) {
    // The list keeps the order given and is not sorted by size: {2, 0} makes row 2 the leader
    // whatever the counts say.
    auto list = std::make_shared<Kw_GameManager::GroupList>();
    for (int r : rows) list->push_back(row(r));
    manager().sortedDataForUI = list;
  }
  void Play() {
    Tap(*hud.playButton);
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(Kw_GameManager::isGameStarted);
  }
};

TEST_F(InGame, LinesShowNameAndSizeInTheGroupsColourAndAShortListKeepsTheLastLine) {
  Build();
  Play();
  row(1)->GroupCount = 12;
  row(2)->GroupCount = 7;
  row(3)->GroupCount = 3;
  Standings({1, 2, 3});
  display().FirstStep();
  EXPECT_EQ(display().player1->text, "Group 1  12");
  EXPECT_EQ(display().player1->color, row(1)->groupColor);
  EXPECT_EQ(display().player2->text, "Group 2  7");
  EXPECT_EQ(display().player3->text, "Group 3  3");
  EXPECT_EQ(display().player3->color, row(3)->groupColor);

  // Two rows for three lines: the first two are rewritten and the third is left as it was.
  Standings({2, 1});
  display().FirstStep();
  EXPECT_EQ(display().player1->text, "Group 2  7");
  EXPECT_EQ(display().player2->color, row(1)->groupColor);
  EXPECT_EQ(display().player3->text, "Group 3  3") << "line 3 keeps its text with two rows standing";
}

TEST_F(InGame, TheKillLabelFollowsTheLeaderOfTheStandingsAndTheTimeIsCopiedUntilTheStop) {
  Build();
  Play();
  // The player's single kill must not show: the label takes the 4 of row 2, which heads the list.
  row(0)->KillCount = 1;
  row(2)->KillCount = 4;
  Standings({2, 0});
  hud.timerText->text = "00:42";
  display().FirstStep();
  EXPECT_EQ(display().killNumTxt->text, "4");
  EXPECT_EQ(display().timeTxt->text, "00:42");

  // The timer writes its own closing text, and the display must not copy that over the 00:42.
  engine.FindObjectOfType<Kw_GameTimer>()->timerEnded();
  display().FirstStep();
  EXPECT_EQ(hud.timerText->text, "T-UP!");
  EXPECT_EQ(display().timeTxt->text, "00:42") << "the display keeps the last time it copied";
}

TEST_F(InGame, RunsEveryPhysicsStepOnlyWhileAMatchRuns) {
  Build();
  ui().ingamePanel->SetActive(true);  // shown, but no match yet
  Step();
  Standings({1, 2});
  // A marker that any write by the display during the three steps would replace.
  display().player1->text = "untouched";
  Step(3);
  EXPECT_EQ(display().player1->text, "untouched");
  Play();
  Standings({1, 2});
  Step();
  EXPECT_EQ(display().player1->text, "Group 1  0") << "written by the display's own step";
}

TEST_F(InGame, TheBoardEmptiesItsLinesAndHidesTheDummyButtonOnceAMatchRuns) {
  Build();
  engine::Object& boardObject = engine.CreateObject("Board");
  auto& board = boardObject.AddComponent<Kw_RankingUi>();
  engine::Object& dummy = engine.CreateObject("Dummy Play");
  board.dummyPlaybutton = dummy;
  // The loop goes over pointers to the board's fields, so it fills the fields themselves and not
  // copies.
  for (auto* line : {&board.firstText, &board.secondText, &board.thirdText}) {
    *line = engine.CreateObject("Line", &boardObject.transform()).AddComponent<engine::Text>();
    (*line)->text = "scene text";
  }
  Step(2);
  EXPECT_EQ(board.firstText->text, "");
  EXPECT_TRUE(dummy.activeSelf()) << "not touched while the menu shows";
  Play();
  row(1)->GroupCount = 5;
  Standings({1, 0});
  Step();
  EXPECT_FALSE(dummy.activeSelf());
  EXPECT_EQ(board.firstText->text, "Group 1  5");
  EXPECT_EQ(board.firstText->color, row(1)->groupColor);
  EXPECT_EQ(board.secondText->text, "Group 0  0");
  // With two rows standing the board's third line is empty, where the display would keep its old
  // text.
  EXPECT_EQ(board.thirdText->text, "");
}

}  // namespace
