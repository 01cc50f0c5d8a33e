// The screens on every window shape from a tall 9:19.5 phone to a 16:9 landscape window, and
// down to 360x640: on each panel, filled with the longest texts a match writes, no two UI
// elements meet, all lie inside the window, buttons stay a finger's size and letters readable;
// and the menu's camera puts the player's figure on the stage the menu keeps free for it.
#include <algorithm>
#include <string>

#include "engine/core/static_reset.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/platform/screen.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rects.h"
#include "game/scenes/game_scene.h"
#include "game/screens/mx_in_game.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_menu.h"
#include "game/screens/mx_time_out.h"
#include "support/hud_scene.h"

namespace {

struct Shape {
  int width, height;
};

// Tall phones to wide windows, with the small window and a few tablets between.
const Shape kShapes[] = {{720, 1280}, {1280, 720}, {360, 640},   {640, 360},  {720, 1560},  {1080, 2340},
                         {720, 1440}, {750, 1334}, {480, 800},   {768, 1024}, {1000, 1000}, {1024, 768},
                         {1440, 960}, {1280, 800}, {1920, 1080}, {2560, 1440}};

std::string Named(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

class HudLayoutTest : public HudScene {
 protected:
  ~HudLayoutTest() override {
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }

  /// Lays the screen out and returns what is wrong with it, one line per fault.
  std::vector<std::string> Faults(const char* panel, int minimumElements) {
    engine::UILayout::Update();
    const engine::UIRects rects = engine::CollectUIRects();
    std::vector<std::string> faults = engine::UIRectFaults(rects, kScreensCanvasName);
    int shown = 0;
    for (const engine::UIRect& r : rects.rects) shown += r.canvas == kScreensCanvasName;
    if (shown < minimumElements) faults.push_back(std::string(panel) + ": only " + std::to_string(shown) + " elements");
    const float canvasScale = hud.ui->transform().lossyScale().x;
    for (const engine::UIElement& el : engine::UILayout::elements()) {
      if (!el.object->transform().IsChildOf(hud.ui->transform())) continue;
      const float scale = el.object->transform().lossyScale().x / canvasScale;
      if (const auto* text = dynamic_cast<const engine::Text*>(el.graphic);
          text && !text->text.empty() && text->fontSize * scale < 14.0f)
        faults.push_back(el.object->name + ": letters of " + std::to_string(text->fontSize * scale) + " px");
      if (el.object->GetComponent<engine::Button>()) {
        engine::Vector3 c[4];
        el.rect->GetWorldCorners(c);
        if ((c[2].y - c[0].y) / canvasScale < 56)
          faults.push_back(el.object->name + ": a button under a finger's height");
      }
    }
    return faults;
  }
};

TEST_F(HudLayoutTest, NoTwoElementsMeetOnAnyPanelOfAnyShape) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(Named(shape));
    engine::Screen::SetResolution(shape.width, shape.height);
    Build(4);
    // No block is shrunk out of sight to make room.
    const float canvasScale = hud.ui->transform().lossyScale().x;
    const HudLayout layout = LayOutHud({shape.width / canvasScale, shape.height / canvasScale});
    for (std::size_t b = 0; b < kHudBlockCount; ++b) EXPECT_GE(layout.slots[b].scale, 0.7f) << "block " << b;
    for (int i = 0; i < 4; ++i) row(i)->LeaderName = i == 3 ? "Violet" : "Sunny" + std::to_string(i);

    for (const std::string& f : Faults("menu", 15)) ADD_FAILURE() << "menu: " << f;
    hud.menu->ShowLookNote("RUBY LOOK: 5 KILLS IN A MATCH");  // the longest a locked look says
    for (const std::string& f : Faults("menu note", 15)) ADD_FAILURE() << "menu note: " << f;

    Tap(*hud.playButton);
    ASSERT_TRUE(Kw_GameManager::isGameStarted);
    hud.inGame->player1->text = "Sunny1  188";
    hud.inGame->player2->text = "Violet  177";
    hud.inGame->player3->text = "Sunny2  166";
    hud.inGame->timeTxt->text = "00:58";
    hud.inGame->killNumTxt->text = "12";
    for (const std::string& f : Faults("in-game", 10)) ADD_FAILURE() << "in-game: " << f;

    for (int i = 0; i < 4; ++i) {
      row(i)->GroupCount = 188 - 11 * i;
      row(i)->KillCount = 12 - i;
    }
    // The longest verdict details: a crowd that beats the best.
    engine::PlayerPrefs::DeleteAll();
    manager().resultBeforeAdsSeconds = 1;
    manager().StopGameByTimeOut();
    for (const std::string& f : Faults("verdict", 3)) ADD_FAILURE() << "verdict: " << f;
    StepSeconds(1);
    for (const std::string& f : Faults("time-out", 20)) ADD_FAILURE() << "time-out: " << f;

    Tap(*hud.timeOutRestart);
    Step();
    Tap(*hud.playButton);
    Kw_PlayerController::killedBy = "Violet";
    manager().resultBeforeAdsSeconds = 1;
    manager().StopGameByPlayerDead();
    for (const std::string& f : Faults("caught verdict", 3)) ADD_FAILURE() << "caught verdict: " << f;
    StepSeconds(1);
    for (const std::string& f : Faults("killed-by", 6)) ADD_FAILURE() << "killed-by: " << f;
    Tap(*hud.killedByRestart);
    Step();
  }
}

TEST_F(HudLayoutTest, TheLayoutFollowsTheWindowWhenItChangesShape) {
  Build();
  const engine::Vector2 before = Centre(*hud.playButton);
  engine::Screen::SetResolution(1280, 720);
  Step();
  EXPECT_TRUE(Faults("menu", 15).empty());
  const engine::Vector2 after = Centre(*hud.playButton);
  EXPECT_NE(before, after);
  EXPECT_LT(after.x, 1280);
  EXPECT_LT(after.y, 720);
}

/// The real game scene, headless, on a screen of one shape.
class MenuStage : public TestWorld {
 protected:
  ~MenuStage() override {
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }

  engine::PhysicsWorld physics;
  engine::Navigation navigation;
};

TEST_F(MenuStage, TheMenuCameraStandsThePlayersFigureOnTheFreeStage) {
  engine.AddModule(physics);
  engine.AddModule(navigation);
  GameSceneDef def;
  def.startingPeople = 0;
  RegisterGameScenes(engine, def);
  for (const Shape& shape :
       {Shape{720, 1280}, Shape{1280, 720}, Shape{360, 640}, Shape{1080, 2340}, Shape{1000, 1000}}) {
    SCOPED_TRACE(Named(shape));
    engine::Screen::SetResolution(shape.width, shape.height);
    engine::StaticReset::ResetAll();  // each shape as a fresh session sees it
    ASSERT_TRUE(engine.LoadScene(kGameSceneName));
    Step(2);
    engine::UILayout::Update();
    const engine::UIRects rects = engine::CollectUIRects();
    const auto stage = std::find_if(rects.rects.begin(), rects.rects.end(),
                                    [](const engine::UIRect& r) { return r.widget == "MenuPanel/Stage"; });
    ASSERT_NE(stage, rects.rects.end());
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    engine::Object* player = Kw_GameManager::Instance->data[0]->groupLeader.Get();
    ASSERT_NE(player, nullptr);
    // Every drawn part of the player (the figure, the crown) projects inside the stage.
    float top = 1e9f, bottom = -1e9f;
    int parts = 0;
    std::vector<engine::Renderer*> renderers;
    player->GetComponentsInChildren(renderers);
    for (engine::Renderer* r : renderers) {
      const engine::Bounds b = r->bounds();
      ++parts;
      for (int corner = 0; corner < 8; ++corner) {
        const engine::Vector3 p{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                                corner & 4 ? b.max().z : b.min().z};
        const engine::Vector3 s = camera->WorldToScreenPoint(p);
        const engine::Vector2 pixel{s.x, static_cast<float>(shape.height) - s.y};
        EXPECT_TRUE(stage->rect.Contains(pixel))
            << r->gameObject().name << " corner " << corner << " at " << pixel.x << ", " << pixel.y;
        top = std::min(top, pixel.y);
        bottom = std::max(bottom, pixel.y);
      }
    }
    EXPECT_GE(parts, 1);
    // Large enough to judge the look by: a sixth of the screen's height at least.
    EXPECT_GT(bottom - top, shape.height / 6.0f);
  }
}

}  // namespace
