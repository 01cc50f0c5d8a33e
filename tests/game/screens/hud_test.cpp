// The screens as laid out for the phone: one panel at a time, result panels filled and
// restarting, buttons on screen and uncovered, text large enough, and the street left to the
// drag pad wherever no button is.
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/camera/kw_indicator.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_menu.h"
#include "game/screens/mx_time_out.h"
#include "support/hud_scene.h"

namespace {

// Plays the HUD scene through touches and direct calls to the manager, then reads back the active
// panels, their texts and their layout. The two result tests go full circle: a fresh scene, Play,
// a stop that raises a result panel, its restart button, and a fresh scene again. The layout test
// starts no match: it switches the panels on one at a time by hand and measures them against a
// 720x1280 screen.
class Hud : public HudScene {
 protected:
  // The order is menu, in-game, time-out, killed-by, so {false, false, true, false} means that the
  // time-out panel stands alone.
  std::vector<bool> Shown() {
    return {ui().menuPanel->activeSelf(), ui().ingamePanel->activeSelf(), ui().timeOutPanel->activeSelf(),
            ui().killedByPanel->activeSelf()};
  }
  // Callers step a frame after tapping a restart button, so the scene has had its chance to come
  // back before this looks.
  void ExpectFreshScene() {
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(Kw_GameManager::isGameStarted);
    EXPECT_TRUE(engine.FindObjectsOfType<Kw_Leader>().empty());
  }
  static bool Under(const engine::Object& o, const engine::Object& root) {
    return o.transform().IsChildOf(root.transform());
  }
};

TEST_F(Hud, TheTimeOutPanelListsTheTopThreeAndItsButtonRestarts) {
  Build();
  ExpectFreshScene();
  EXPECT_EQ(hud.badges.size(), 4u);
  for (const auto& badge : hud.badges) EXPECT_FALSE(badge->locationIndicator->enabled()) << "idle until bound";

  Tap(*hud.playButton);
  for (const auto& badge : hud.badges) EXPECT_TRUE(badge->locationIndicator->enabled());
  // The larger crowd sits in the later row: 9 in row 3 must come out ahead of 5 in row 1, which
  // listing the rows in their own order would get wrong.
  row(3)->GroupCount = 9;
  row(3)->KillCount = 2;
  row(1)->GroupCount = 5;
  manager().StopGameByTimeOut();
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(hud.timeOut->name1->text, "Group 3");
  EXPECT_EQ(hud.timeOut->rank1->text, "9");
  EXPECT_EQ(hud.timeOut->kill1->text, "2");
  EXPECT_EQ(hud.timeOut->name2->text, "Group 1");

  Tap(*hud.timeOutRestart);
  Step();
  ExpectFreshScene();
}

TEST_F(Hud, TheKilledByPanelNamesTheKillerAndItsButtonRestarts) {
  Build();
  Tap(*hud.playButton);
  // The name goes in before the stop, because the panel's text is read straight after that call
  // with no frame between.
  Kw_PlayerController::killedBy = "Group 2";
  manager().StopGameByPlayerDead();
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(hud.killedBy->Killedname->text, "Group 2");
  Tap(*hud.killedByRestart);
  Step();
  ExpectFreshScene();
}

TEST_F(Hud, EveryPanelFitsThePhoneWithUncoveredButtonsAndTheStreetFreeForDrags) {
  Build();
  engine::Object* panels[] = {ui().menuPanel.Get(), ui().ingamePanel.Get(), ui().timeOutPanel.Get(),
                              ui().killedByPanel.Get()};
  for (engine::Object* panel : panels) {
    SCOPED_TRACE(panel->name);
    for (engine::Object* p : panels) p->SetActive(p == panel);
    // No frame is stepped here, so the layout has to be refreshed by hand after the panels are
    // switched.
    engine::UILayout::Update();
    int buttons = 0;
    for (const engine::UIElement& el : engine::UILayout::elements()) {
      if (!Under(*el.object, *panel)) continue;
      engine::Vector3 c[4];
      el.rect->GetWorldCorners(c);
      const bool inside = c[0].x >= 0 && c[0].y >= 0 && c[2].x <= 720 && c[2].y <= 1280;
      if (const auto* text = dynamic_cast<const engine::Text*>(el.graphic)) {
        EXPECT_GE(text->fontSize, 18) << el.object->name;
        // An empty text may lie off the screen since it shows nothing, but its font size is still
        // checked.
        EXPECT_TRUE(inside || text->text.empty()) << el.object->name;
      }
      if (const auto* button = el.object->GetComponent<engine::Button>()) {
        ++buttons;
        EXPECT_TRUE(inside) << el.object->name;
        EXPECT_GE(c[2].y - c[0].y, 56) << el.object->name << " is a finger's height";
        const engine::Object* hit = engine::UILayout::Raycast(Centre(*button));
        ASSERT_NE(hit, nullptr) << el.object->name;
        // The touch may land on the button itself or on something inside it; a hit elsewhere means
        // that another element lies on top.
        EXPECT_TRUE(hit == el.object || Under(*hit, *el.object)) << el.object->name << " is covered by " << hit->name;
      }
    }
    const bool match = panel == ui().ingamePanel.Get();
    // The menu: play, privacy, two arrows, sound, palette and difficulty.
    EXPECT_EQ(buttons, match ? 0 : panel == ui().menuPanel.Get() ? 7 : 1);
    // While the match runs, the whole screen steers; before it, all but the buttons.
    if (panel == ui().ingamePanel.Get() || panel == ui().menuPanel.Get())
      for (float x = 40; x < 720; x += 80)
        for (float y = 40; y < 1280; y += 80) {
          // The grid runs from 40 to 680 across and from 40 to 1240 up, 9 by 16 or 144 points for
          // each of the two panels.
          const engine::Object* hit = engine::UILayout::Raycast({x, y});
          ASSERT_NE(hit, nullptr);
          const bool steers = hit->GetComponent<Kw_TouchRotateSingle>() != nullptr;
          EXPECT_TRUE(steers || (!match && hit->GetComponent<engine::Button>()))
              << x << ", " << y << " hits " << hit->name;
        }
  }
}

}  // namespace
