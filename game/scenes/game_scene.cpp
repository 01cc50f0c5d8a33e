#include "game/scenes/game_scene.h"

#include <array>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/ui/text.h"
#include "engine/ecs/system.h"
#include "engine/render/camera.h"
#include "engine/nav/nav_mesh.h"
#include "game/agents/kw_move_to_target_system.h"
#include "game/camera/kw_cam_follower.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/match/kw_game_timer.h"
#include "game/scenes/layers.h"
#include "game/scenes/templates.h"
#include "game/screens/mx_killed_by.h"
#include "game/screens/mx_time_out.h"
#include "game/screens/mx_ui_manager.h"

using engine::Color;
using engine::Handle;
using engine::Material;
using engine::Object;
using engine::Text;
using engine::Vector3;

namespace {

struct RosterEntry {
  const char* name;
  Color color;
};

// Ten names and colours far enough apart to tell the groups apart at a glance.
constexpr std::array<RosterEntry, 10> kRoster = {{
    {"You", {0.15f, 0.55f, 1.00f}},
    {"Blaze", {0.95f, 0.20f, 0.20f}},
    {"Moss", {0.30f, 0.80f, 0.25f}},
    {"Sunny", {1.00f, 0.85f, 0.10f}},
    {"Violet", {0.60f, 0.30f, 0.90f}},
    {"Coral", {1.00f, 0.50f, 0.45f}},
    {"Frost", {0.55f, 0.90f, 0.95f}},
    {"Amber", {1.00f, 0.55f, 0.05f}},
    {"Onyx", {0.25f, 0.25f, 0.30f}},
    {"Rose", {1.00f, 0.35f, 0.75f}},
}};

std::vector<GroupRef> BuildRoster(int rows) {
  std::vector<GroupRef> roster;
  for (int i = 0; i < rows; ++i) {
    const RosterEntry& e = kRoster[static_cast<std::size_t>(i) % kRoster.size()];
    auto row = std::make_shared<Kw_GroupData>();
    row->LeaderName = i < static_cast<int>(kRoster.size()) ? e.name : e.name + std::to_string(i);
    row->groupId = i;
    row->groupColor = e.color;
    row->leaderMaterial = std::make_shared<Material>(std::string(e.name) + " look", e.color);
    row->PhysicsLayerID = layers::kFirstGroup + i;
    row->GroupCount = 0;
    row->KillCount = 0;
    roster.push_back(std::move(row));
  }
  return roster;
}

Object& BuildWaypoints(const GameSceneDef& def) {
  Object& nodes = engine::CreateObject("Nodes");
  auto& registry = nodes.AddComponent<Kw_AllNodes>();
  const float half = (def.streets - 1) * def.blockSize * 0.5f;
  for (int ix = 0; ix < def.streets; ++ix) {
    for (int iz = 0; iz < def.streets; ++iz) {
      Object& n = engine::CreateObject("Node", &nodes.transform());
      n.transform().SetPosition({ix * def.blockSize - half, 0, iz * def.blockSize - half});
    }
  }
  registry.startCollectingNodes();
  return nodes;
}

Handle<Text> Label(const std::string& name, Object& parent, const std::string& text = {}) {
  Object& o = engine::CreateObject(name, &parent.transform());
  auto& label = o.AddComponent<Text>();
  label.text = text;
  return label;
}

void BuildBadges(int count) {
  Object& canvas = engine::CreateObject("Badges");
  for (int i = 0; i < count; ++i) {
    Object& badge = engine::CreateObject("Badge " + std::to_string(i), &canvas.transform());
    auto& indicator = badge.AddComponent<Kw_Indicator>();
    indicator.onScreenText = Label("Count", badge);
    indicator.onScreenName = Label("Name", badge);
  }
}

struct Panels {
  Handle<Text> timeLabel;
};

Panels BuildPanels() {
  Object& canvas = engine::CreateObject("Canvas");
  auto& ui = canvas.AddComponent<Mx_UIManager>();
  Object& menu = engine::CreateObject("MenuPanel", &canvas.transform());
  Object& ingame = engine::CreateObject("InGamePanel", &canvas.transform());
  Object& timeOut = engine::CreateObject("TimeOutPanel", &canvas.transform());
  Object& killed = engine::CreateObject("KilledByPanel", &canvas.transform());
  ui.menuPanel = menu;
  ui.ingamePanel = ingame;
  ui.timeOutPanel = timeOut;
  ui.killedByPanel = killed;

  auto& results = timeOut.AddComponent<Mx_TimeOut>();
  results.name1 = Label("Name1", timeOut);
  results.name2 = Label("Name2", timeOut);
  results.name3 = Label("Name3", timeOut);
  results.rank1 = Label("Rank1", timeOut);
  results.rank2 = Label("Rank2", timeOut);
  results.rank3 = Label("Rank3", timeOut);
  results.kill1 = Label("Kill1", timeOut);
  results.kill2 = Label("Kill2", timeOut);
  results.kill3 = Label("Kill3", timeOut);
  timeOut.SetActive(false);

  auto& killedBy = killed.AddComponent<Mx_KilledBy>();
  killedBy.Killedname = Label("KillerName", killed);
  killed.SetActive(false);
  ingame.SetActive(false);

  return {Label("TimeLabel", ingame, "01:00")};
}

}  // namespace

void BuildGameScene(const GameSceneDef& def) {
  layers::ConfigureCollisionMatrix();
  BuildWaypoints(def);
  const float half = (def.streets - 1) * def.blockSize * 0.5f + def.blockSize;
  engine::NavMeshBakeSettings bake;
  bake.boundsMin = {-half, 0, -half};
  bake.boundsMax = {half, 0, half};
  engine::NavMesh::BakeFromScene(bake);
  if (auto* systems = engine::Engine::Current().GetModule<engine::SystemRunner>();
      systems && !systems->Get<Kw_MoveToTargetSystem>())
    systems->Add<Kw_MoveToTargetSystem>();

  Object& player = PlayerTemplate();
  BuildBadges(def.leaderCount);
  const Panels panels = BuildPanels();

  Object& cameraRig = engine::CreateObject("Main Camera");
  cameraRig.tag = "MainCamera";
  auto& lens = cameraRig.AddComponent<engine::Camera>();
  lens.fieldOfView = 50;
  lens.farClipPlane = 400;
  auto& camera = cameraRig.AddComponent<Kw_CamFollower>();
  // Looks down at the leader along the follow offset (0, d, -1.5 d): about 34 degrees.
  cameraRig.transform().SetRotation(engine::Quaternion::Euler(34, 0, 0));
  cameraRig.transform().SetPosition(Vector3{0, camera.remapDistance.x, -1.5f * camera.remapDistance.x});

  Object& managerObject = engine::CreateObject("GameManager");
  auto& manager = managerObject.AddComponent<Kw_GameManager>();
  manager.leaderCount = def.leaderCount;
  manager.data = BuildRoster(def.leaderCount);
  manager.data[0]->groupLeader = player;
  manager.FollowerPrefab = PersonTemplate;
  manager.LeaderPrefab = LeaderTemplate;
  manager.followerMaterial = std::make_shared<Material>("Neutral look", Color{0.85f, 0.85f, 0.85f});
  manager.fillMaterial = std::make_shared<Material>("Fill look", Color{0.55f, 0.45f, 0.35f});
  manager.camScript = camera;

  Object& timerObject = engine::CreateObject("GameTimer");
  auto& timer = timerObject.AddComponent<Kw_GameTimer>();
  timer.timeText = panels.timeLabel;
}

void RegisterGameScenes(engine::Engine& engine) {
  engine.RegisterScene(kGameSceneName, [] { BuildGameScene(); });
}
