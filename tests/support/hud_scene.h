// A small match scene with the game's real screens: a roster, the player's leader with a figure,
// the drag pad under everything, the HUD, a timer and the match manager, on a 720x1280 screen
// with the UI event system, so that tests press buttons the way a finger does.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/material.h"
#include "engine/platform/screen.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_layout.h"
#include "game/agents/kw_follower.h"
#include "game/agents/kw_leader.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/match/kw_game_timer.h"
#include "game/player/kw_player_controller.h"
#include "game/player/kw_touch_rotate_single.h"
#include "game/scenes/hud.h"
#include "game/screens/mx_ui_manager.h"
#include "support/scoped_env.h"
#include "support/test_world.h"

class HudScene : public TestWorld {
 protected:
  HudScene() {
    // Stored preferences go to a folder of this test's own.
    prefsDir =
        std::filesystem::path(testing::TempDir()) /
        ("hud_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(prefsDir);
    dataDir_.emplace("THRONG_DATA_DIR", prefsDir.c_str());
    engine::PlayerPrefs::Reload();
    engine::Screen::SetResolution(720, 1280);
    engine.AddModule(events);
  }

  ~HudScene() override {
    dataDir_.reset();
    engine::PlayerPrefs::Reload();
    std::filesystem::remove_all(prefsDir);
  }

  /// Registers the scene and loads it; `rows` roster rows and as many badges.
  void Build(int rows = 4) {
    rows_ = rows;
    engine.RegisterScene("Hud", [this] { BuildScene(); });
    ASSERT_TRUE(engine.LoadScene("Hud"));
    Step();  // everything starts; the menu fills its labels
  }

  void BuildScene() {
    engine::Object& nodes = engine::CreateObject("Nodes");
    auto& registry = nodes.AddComponent<Kw_AllNodes>();
    for (int i = 0; i < 3; ++i)
      engine::CreateObject("Node", &nodes.transform()).transform().SetPosition({10.0f * i, 0, 0});
    registry.startCollectingNodes();

    engine::Object& player = engine::CreateObject("Player");
    player.tag = "Player";
    player.AddComponent<Kw_PlayerController>();
    engine::CreateObject("Body", &player.transform()).AddComponent<engine::SkinnedMeshRenderer>();

    engine::Object& padCanvas = engine::CreateObject("Drag Canvas");
    padCanvas.AddComponent<engine::Canvas>().sortingOrder = -1;
    padCanvas.AddComponent<engine::RectTransform>();
    engine::Object& pad = engine::CreateObject("Drag Pad", &padCanvas.transform());
    pad.AddComponent<engine::RectTransform>().Stretch();
    pad.AddComponent<engine::Image>().color = engine::Color::clear();
    pad.AddComponent<Kw_TouchRotateSingle>();

    HudDef def;
    def.badges = rows_;
    hud = BuildHud(def);

    engine::Object& timerObject = engine::CreateObject("Timer");
    timerObject.AddComponent<Kw_GameTimer>().timeText = hud.timerText;

    auto& gm = engine::CreateObject("GameManager").AddComponent<Kw_GameManager>();
    gm.leaderCount = rows_;
    gm.startingPeopleCount = 2;
    gm.FollowerPrefab = []() -> engine::Object& {
      engine::Object& o = engine::CreateObject("Follower");
      o.tag = "Followers";
      o.AddComponent<Kw_Follower>();
      return o;
    };
    gm.LeaderPrefab = []() -> engine::Object& {
      engine::Object& o = engine::CreateObject("Leader");
      o.AddComponent<Kw_Leader>();
      return o;
    };
    gm.fillMaterial = std::make_shared<engine::Material>("fill");
    gm.followerMaterial = std::make_shared<engine::Material>("neutral");
    for (int i = 0; i < rows_; ++i) {
      auto row = std::make_shared<Kw_GroupData>();
      row->LeaderName = "Group " + std::to_string(i);
      row->groupId = i;
      row->GroupCount = 0;
      row->groupColor = engine::Color{0.1f * static_cast<float>(i), 0.5f, 1.0f - 0.1f * static_cast<float>(i)};
      row->leaderMaterial = std::make_shared<engine::Material>("look " + std::to_string(i));
      gm.data.push_back(row);
    }
    gm.data[0]->groupLeader = player;
  }

  Kw_GameManager& manager() { return *Kw_GameManager::Instance; }
  GroupRef row(int i) { return manager().data[static_cast<std::size_t>(i)]; }
  Mx_UIManager& ui() { return *hud.ui; }
  engine::Object& player() { return *row(0)->groupLeader; }

  /// The centre of an element on the screen, in pixels.
  static engine::Vector2 Centre(const engine::Component& element) {
    engine::Vector3 c[4];
    element.GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  /// A finger down and up on the point, a frame each.
  void Tap(engine::Vector2 p) {
    engine::Input::TouchDown(0, p);
    Step();
    engine::Input::TouchUp(0, p);
    Step();
  }
  /// Lays the screen out first: an element shown since the last frame has not been placed yet.
  void Tap(const engine::Component& element) {
    engine::UILayout::Update();
    Tap(Centre(element));
  }
  /// A finger that goes down at `from`, moves to `to` in a few frames and lifts.
  void Drag(engine::Vector2 from, engine::Vector2 to) {
    engine::Input::TouchDown(0, from);
    Step();
    for (int i = 1; i <= 4; ++i) {
      engine::Input::TouchMove(0, from + (to - from) * (static_cast<float>(i) / 4));
      Step();
    }
    engine::Input::TouchUp(0, to);
    Step();
  }

  std::filesystem::path prefsDir;
  std::optional<ScopedEnv> dataDir_;
  engine::UIEventSystem events;
  HudRefs hud;
  int rows_ = 4;
};
