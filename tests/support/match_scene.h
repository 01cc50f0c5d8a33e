// A tiny match scene for tests: a few waypoint nodes, a roster, the player's leader with a
// crown, badges, the result panels, a timer and the match manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/ui/text.h"
#include "game/agents/kw_follower.h"
#include "game/agents/kw_leader.h"
#include "game/camera/kw_cam_follower.h"
#include "game/camera/kw_indicator.h"
#include "game/camera/kw_on_screen_objs_count.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/match/kw_game_timer.h"
#include "game/player/kw_player_controller.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_time_out.h"
#include "game/screens/mx_ui_manager.h"
#include "game/scenes/layers.h"
#include "game/scenes/templates.h"
#include "support/test_world.h"

// Builds a small match in code and gives tests quick access to its parts. A test calls Build with
// a MatchSceneDef; the def is kept in the fixture, and loading the registered scene runs
// BuildScene, which reads it to create nodes, player, badges, panels, timer and, last, the match
// manager wired to them. The accessors then look up the live manager and its roster, so they are
// of use only after Build. Build steps no frames itself, so a test decides when time moves on.
struct MatchSceneDef {
  /// The game's own templates (agents, bodies, animation) instead of bare ones.
  bool gameTemplates = false;
  // Sets both the manager's leader count and the number of roster rows, the player's row included.
  // It must be at least 1, because BuildScene writes the player into row 0.
  int leaderCount = 4;
  // Independent of leaderCount, so a test can have more or fewer badges than groups.
  int badges = 4;
  int nodes = 3;
  int startingPeople = 5;
  int followersLimit = 500;
};

class MatchScene : public TestWorld {
 protected:
  // The engine starts the game's statics afresh; a stale name shows whether a match clears it.
  MatchScene() { Kw_PlayerController::killedBy = "stale"; }

  static engine::Object& Person() {
    engine::Object& o = engine::CreateObject("Follower");
    o.tag = "Followers";
    o.AddComponent<Kw_Follower>();
    return o;
  }
  static engine::Object& Leader() {
    engine::Object& o = engine::CreateObject("Leader");
    o.AddComponent<Kw_Leader>();
    engine::CreateObject("Crown", &o.transform());
    return o;
  }

  engine::Handle<engine::Text> Label(engine::Object& parent) {
    return engine::CreateObject("label", &parent.transform()).AddComponent<engine::Text>();
  }

  /// Registers and loads the scene; the manager is enabled as the scene finishes loading.
  void Build(const MatchSceneDef& def = {}) {
    // Stored before the load because the registered lambda captures only the fixture, and `def`
    // may be a temporary that ends with this call.
    def_ = def;
    engine.RegisterScene("Match", [this] { BuildScene(); });
    ASSERT_TRUE(engine.LoadScene("Match"));
  }

  void BuildScene() {
    engine::Object& nodes = engine::CreateObject("Nodes");
    auto& registry = nodes.AddComponent<Kw_AllNodes>();
    for (int i = 0; i < def_.nodes; ++i) {
      engine::Object& n = engine::CreateObject("Node", &nodes.transform());
      // Node i stands at x = 10 * i and is turned 90 * i degrees about y: three nodes give x 0,
      // 10, 20 and headings 0, 90, 180. From a fifth node on the headings repeat, but the
      // positions stay distinct.
      n.transform().SetPosition({10.0f * static_cast<float>(i), 0, 0});
      n.transform().SetRotation(engine::Quaternion::Euler(0, 90.0f * static_cast<float>(i), 0));
    }
    // Comes after the loop, when the nodes already hang under the registry's object.
    registry.startCollectingNodes();

    engine::Object* player = nullptr;
    if (def_.gameTemplates) {
      layers::ConfigureCollisionMatrix();
      player = &PlayerTemplate();
    } else {
      player = &engine::CreateObject("Player");
      player->tag = "Player";
      player->AddComponent<Kw_PlayerController>();
      engine::CreateObject("Crown", &player->transform());
    }

    for (int i = 0; i < def_.badges; ++i) {
      engine::Object& b = engine::CreateObject("Badge");
      auto& badge = b.AddComponent<Kw_Indicator>();
      badge.onScreenText = Label(b);
      badge.onScreenName = Label(b);
    }

    engine::Object& canvas = engine::CreateObject("Canvas");
    auto& ui = canvas.AddComponent<Mx_UIManager>();
    engine::Object& menu = engine::CreateObject("Menu", &canvas.transform());
    engine::Object& ingame = engine::CreateObject("InGame", &canvas.transform());
    engine::Object& timeOut = engine::CreateObject("TimeOut", &canvas.transform());
    engine::Object& killed = engine::CreateObject("KilledBy", &canvas.transform());
    ui.menuPanel = menu;
    ui.ingamePanel = ingame;
    ui.timeOutPanel = timeOut;
    ui.killedByPanel = killed;
    auto& results = timeOut.AddComponent<Mx_TimeOut>();
    // Pointers to the nine label fields, so that one loop can give each a Text of its own under
    // the panel.
    engine::Handle<engine::Text>* fields[] = {&results.name1, &results.name2, &results.name3,
                                              &results.rank1, &results.rank2, &results.rank3,
                                              &results.kill1, &results.kill2, &results.kill3};
    for (auto* f : fields) *f = Label(timeOut);
    killed.AddComponent<Mx_KilledBy>().Killedname = Label(killed);
    // Only the menu panel stays active, so the match starts from the menu.
    ingame.SetActive(false);
    timeOut.SetActive(false);
    killed.SetActive(false);

    engine::Object& cam = engine::CreateObject("Camera");
    auto& camera = cam.AddComponent<Kw_CamFollower>();

    engine::Object& timerObject = engine::CreateObject("Timer");
    auto& t = timerObject.AddComponent<Kw_GameTimer>();
    t.timeText = Label(timerObject);

    engine::Object& m = engine::CreateObject("GameManager");
    auto& gm = m.AddComponent<Kw_GameManager>();
    gm.leaderCount = def_.leaderCount;
    gm.startingPeopleCount = def_.startingPeople;
    gm.globalFollowersLimit = def_.followersLimit;
    // The manager gets functions that build a person or a leader, not finished objects; both
    // follow gameTemplates, so bare and game-made agents are not mixed.
    gm.FollowerPrefab = def_.gameTemplates ? engine::Template(PersonTemplate) : engine::Template(Person);
    gm.LeaderPrefab = def_.gameTemplates ? engine::Template(LeaderTemplate) : engine::Template(Leader);
    gm.camScript = camera;
    gm.fillMaterial = fill;
    for (int i = 0; i < def_.leaderCount; ++i) {
      auto row = std::make_shared<Kw_GroupData>();
      row->LeaderName = "Group " + std::to_string(i);
      // The id equals the row's index, and the physics layer below is offset by the same index:
      // row 2 has id 2 and layer kFirstGroup + 2.
      row->groupId = i;
      row->GroupCount = 0;
      row->leaderMaterial = std::make_shared<engine::Material>("look " + std::to_string(i));
      row->PhysicsLayerID = layers::kFirstGroup + i;
      gm.data.push_back(row);
    }
    // Row 0 belongs to the player; the other rows are left without a leader here.
    gm.data[0]->groupLeader = *player;
    gm.followerMaterial = neutralLook;
  }

  Kw_GameManager& manager() { return *Kw_GameManager::Instance; }
  // The index is not checked: `i` must be from 0 to leaderCount - 1.
  GroupRef row(int i) { return manager().data[static_cast<std::size_t>(i)]; }
  Kw_GameTimer& timer() { return *engine.FindObjectOfType<Kw_GameTimer>(); }
  // Searches the engine on each call, so the result follows what exists at that moment, not the
  // number asked for in the def.
  int LeaderCount() { return static_cast<int>(engine.FindObjectsOfType<Kw_Leader>().size()); }
  int PeopleCount() { return static_cast<int>(engine.FindObjectsOfType<Kw_Follower>().size()); }

  // The fixture keeps its own reference to the materials it hands to the manager, so a test can
  // compare them by identity.
  engine::MaterialRef fill = std::make_shared<engine::Material>("fill");
  engine::MaterialRef neutralLook = std::make_shared<engine::Material>("neutral");
  MatchSceneDef def_;
};
