// What the result panels show beyond the top three: the verdict before them and at their top,
// the player's own line when the player is not among them, and no world markers showing through.
#include <string>
#include <vector>

#include "engine/ui/ui_layout.h"
#include "game/camera/kw_indicator.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_time_out.h"
#include "game/screens/mx_verdict.h"
#include "support/hud_scene.h"

namespace {

class ResultPanels : public HudScene {
 protected:
  /// Badge parts the user interface would draw now.
  int DrawnBadgeParts() {
    // Lays out again first, so the count reflects panels shown or hidden since the last layout.
    engine::UILayout::Update();
    int n = 0;
    // Counts graphics, not badges: a badge with several graphics adds several, so the tests
    // compare the total only with zero.
    for (const engine::UIElement& el : engine::UILayout::elements())
      for (const auto& badge : hud.badges)
        if (el.graphic && el.object->transform().IsChildOf(badge->transform())) ++n;
    return n;
  }
  // Row 0 is the player. Kills must be at least as long as sizes, since it is indexed without a
  // check; rows past the end of sizes keep their values.
  void SetSizes(const std::vector<int>& sizes, const std::vector<int>& kills) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      row(static_cast<int>(i))->GroupCount = sizes[i];
      row(static_cast<int>(i))->KillCount = kills[i];
    }
  }
};

TEST_F(ResultPanels, WorldMarkersAreHiddenUnderEitherResultPanel) {
  // The scene is built anew for each ending, so the second round does not start from a match that
  // is already over.
  for (const bool byDeath : {false, true}) {
    SCOPED_TRACE(byDeath ? "killed-by panel" : "time-out panel");
    Build();
    Tap(*hud.playButton);
    Step();
    // Without this check, the zero below would also pass if the badges never drew at all.
    EXPECT_GT(DrawnBadgeParts(), 0) << "the badges show during the match";
    if (byDeath) manager().StopGameByPlayerDead();
    else manager().StopGameByTimeOut();
    Step();
    EXPECT_EQ(DrawnBadgeParts(), 0);
    EXPECT_EQ(static_cast<int>(engine.FindObjectsOfType<Kw_Indicator>().size()), rows_)
        << "hidden, not gone: a key start under the panel still finds every badge";
  }
}

TEST_F(ResultPanels, ThePlayerOutsideTheTopThreeGetsALineOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<int> sizes, kills;  // rows 0 (the player) to 5
    bool shown;
    std::string place, size, killCount;
  };
  // The place follows size, not kills. In the fourth case 7 is below 20, 9 and 8, which gives
  // place 4; in the last case 5 kills are the most of all, yet size 0 puts the player 6th.
  const Case cases[] = {
      {"first", {20, 9, 8, 7, 6, 5}, {3, 0, 0, 0, 0, 0}, false, "", "", ""},
      {"third", {8, 20, 9, 1, 2, 3}, {1, 0, 0, 0, 0, 0}, false, "", "", ""},
      {"fourth", {7, 20, 9, 8, 2, 3}, {2, 1, 0, 0, 0, 0}, true, "4", "7", "2"},
      {"last, empty", {0, 20, 9, 8, 2, 3}, {5, 1, 0, 0, 0, 0}, true, "6", "0", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(6);
    Tap(*hud.playButton);
    SetSizes(c.sizes, c.kills);
    // No frame is stepped between setting the sizes and stopping, so the running match cannot
    // change the numbers that the line must show.
    manager().StopGameByTimeOut();
    Mx_TimeOut& t = *hud.timeOut;
    ASSERT_TRUE(t.yourLine);
    EXPECT_EQ(t.yourLine->activeInHierarchy(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(t.yourPlace->text, c.place);
    EXPECT_EQ(t.yourName->text, "Group 0");
    EXPECT_EQ(t.yourSize->text, c.size);
    EXPECT_EQ(t.yourKills->text, c.killCount);
  }
}

TEST_F(ResultPanels, TheKilledByPanelTellsThePlayerTheirOwnResult) {
  Build(6);
  Tap(*hud.playButton);
  SetSizes({0, 20, 9, 8, 2, 3}, {4, 1, 0, 0, 0, 0});
  // Nobody is really caught here, so the catcher's name is set by hand. It must be in place before
  // the stop, because the title is checked with no step in between, and it is expected in
  // capitals.
  Kw_PlayerController::killedBy = "Group 1";
  manager().StopGameByPlayerDead();
  ASSERT_TRUE(hud.killedBy->yourResult);
  EXPECT_EQ(hud.killedBy->yourResult->text, "6TH PLACE   SIZE 0   KILLS 4");
  EXPECT_EQ(hud.killedBy->verdictTitle->text, "CAUGHT BY GROUP 1");
}

TEST_F(ResultPanels, TheVerdictShowsAloneOverTheStoppedMatchThenThePanelOpensWithIt) {
  Build(6);
  // Sets how long the verdict stands alone; the test later steps through exactly this time.
  manager().resultBeforeAdsSeconds = 1.5f;
  Tap(*hud.playButton);
  SetSizes({40, 20, 9, 8, 2, 3}, {4, 1, 0, 0, 0, 0});
  manager().stopGameByLead();
  EXPECT_TRUE(ui().verdictPanel->activeSelf());
  EXPECT_FALSE(ui().ingamePanel->activeSelf());
  EXPECT_FALSE(ui().timeOutPanel->activeSelf()) << "the result waits for the verdict";
  EXPECT_FALSE(ui().markerCanvas->enabled()) << "no badge over the verdict";
  EXPECT_EQ(hud.verdict->title->text, "YOU WIN!");
  EXPECT_EQ(hud.verdict->details->text, "SIZE 40   KILLS 4   NEW BEST!");

  StepSeconds(1.5f);
  EXPECT_FALSE(ui().verdictPanel->activeSelf());
  EXPECT_TRUE(ui().timeOutPanel->activeSelf());
  EXPECT_EQ(hud.timeOut->endCaption->text, "LAST CROWD STANDING");
  EXPECT_EQ(hud.timeOut->verdictTitle->text, "YOU WIN!");
  EXPECT_EQ(hud.timeOut->verdictDetails->text, "SIZE 40   KILLS 4   NEW BEST!");
  // The line is worked out from the final size: 50 less 40 leaves 10 to go.
  EXPECT_EQ(hud.timeOut->progressLine->text, "NEXT TITLE: CROWD CAPTAIN AT 50 (10 TO GO)");
  EXPECT_EQ(hud.timeOut->name1->text, row(0)->LeaderName) << "the table follows";
}

}  // namespace
