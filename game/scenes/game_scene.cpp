#include "game/scenes/game_scene.h"
#include "game/scenes/boot_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/settings.h"
#include "engine/render/material.h"
#include "engine/ui/text.h"
#include "engine/ecs/system.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/agents/kw_move_to_target_system.h"
#include "game/camera/kw_cam_follower.h"
#include "game/camera/kw_clear_viewer.h"
#include "game/camera/kw_marker_layout.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/match/kw_game_timer.h"
#include "game/monetisation/analytics_boot.h"
#include "game/monetisation/mx_ad_manager.h"
#include "game/monetisation/offline_record.h"
#include "game/player/kw_player_controller.h"
#include "game/player/kw_player_movement.h"
#include "game/player/kw_touch_rotate_single.h"
#include "game/scenes/ad_panel.h"
#include "game/scenes/city.h"
#include "game/scenes/city_border.h"
#include "game/scenes/feedback_overlay.h"
#include "game/scenes/hud.h"
#include "game/scenes/hud_layout.h"
#include "game/scenes/layers.h"
#include "game/scenes/promo_panel.h"
#include "game/scenes/rating_panel.h"
#include "game/scenes/samples_scene.h"
#include "game/scenes/tips_panel.h"
#include "game/scenes/ads_console_scene.h"
#include "game/scenes/templates.h"
#include "game/screens/kw_player_material_changer.h"
#include "game/screens/palette_switch.h"

using engine::Color;
using engine::Handle;
using engine::Material;
using engine::Object;
using engine::Text;
using engine::Vector3;

namespace {

/// The top of the player's figure with its crown, above its feet.
constexpr float kPlayerFigureTop = FigureSizes::kHeight * 1.25f + 0.25f;

constexpr std::array<const char*, 10> kRosterNames = {
    {"You", "Blaze", "Moss", "Sunny", "Violet", "Aqua", "Indigo", "Amber", "Onyx", "Rose"}};
/// Row 0's own colour: the player's group takes the colour of the look it wears at the start.
constexpr Color kPlayerRowColour{0.15f, 0.55f, 1.00f};

/// A row's colour in `palette`: rows 1 to 9 are the looks dealt out at the match start (the
/// player wears one of them, and the row it came from wears the spare look).
Color RowColour(int row, GroupPalette palette) {
  const int look = row % static_cast<int>(kRosterNames.size());
  return look == 0 ? kPlayerRowColour : GroupLookColours(palette)[static_cast<std::size_t>(look - 1)];
}

std::vector<GroupRef> BuildRoster(int rows, GroupPalette palette) {
  std::vector<GroupRef> roster;
  for (int i = 0; i < rows; ++i) {
    const std::string name = kRosterNames[static_cast<std::size_t>(i) % kRosterNames.size()];
    auto row = std::make_shared<Kw_GroupData>();
    row->LeaderName = i < static_cast<int>(kRosterNames.size()) ? name : name + std::to_string(i);
    row->groupId = i;
    row->groupColor = RowColour(i, palette);
    row->leaderMaterial = std::make_shared<Material>(name + " look", row->groupColor);
    row->PhysicsLayerID = layers::kFirstGroup + i;
    row->GroupCount = 0;
    row->KillCount = 0;
    roster.push_back(std::move(row));
  }
  return roster;
}

struct Streets {
  /// The waypoint nearest the centre, where the player starts.
  Vector3 start;
  /// The edge the player's leader turns back from.
  Vector3 edgeMin, edgeMax;
};

/// The city with its waypoints registered and its border around it: a wall, so that the
/// player's leader, who never stops, turns back at the edge instead of running off the map,
/// and land and sea beyond it.
Streets BuildStreets(const GameSceneDef& def) {
  const CityInfo info = BuildCity(GameCityDef(def));
  const Vector3 lo = info.boundsMin, hi = info.boundsMax;
  const Vector3 mid = (lo + hi) * 0.5f;
  Vector3 start = mid;
  if (info.nodes) {
    auto& registry = info.nodes->AddComponent<Kw_AllNodes>();
    registry.startCollectingNodes();
    float best = 1e30f;
    for (const auto& n : registry.Nodes) {
      const float dist = Vector3::Distance(n->position(), mid);
      if (dist < best) {
        best = dist;
        start = n->position();
      }
    }
  }
  BuildCityBorder(info);
  return {start, lo, hi};
}

/// Where the menu's camera stands to frame a figure of `figureHeight` standing at `feet` as the
/// menu's layout expects (MenuFraming), looking down at `pitch` degrees with a vertical field
/// of `fov` degrees. The follow camera eases from there to its own distance when the match starts.
Vector3 MenuCameraPosition(Vector3 feet, float figureHeight, float pitch, float fov) {
  constexpr float kRad = 3.14159265f / 180.0f;
  const float t = std::tan(fov * 0.5f * kRad), c = std::cos(pitch * kRad), sn = std::sin(pitch * kRad);
  const float low = 2 * MenuFraming::feet - 1, high = 2 * (MenuFraming::feet + MenuFraming::height) - 1;
  // Depth along the view and shift along the camera's up that put the feet at `low` and the
  // head at `high` (both in -1..1 of the screen's height).
  const float depth = figureHeight * (c + high * t * sn) / (t * (high - low));
  const float shift = -low * depth * t;
  const Vector3 forward{0, -sn, c}, up{0, c, sn};
  return feet - forward * depth + up * shift;
}

/// The playing area takes the player's drags: a transparent pad under every other element.
void BuildDragPad() {
  Object& canvasObject = engine::CreateObject("Drag Canvas");
  canvasObject.AddComponent<engine::Canvas>().sortingOrder = -1;
  canvasObject.AddComponent<engine::RectTransform>();
  Object& pad = engine::CreateObject("Drag Pad", &canvasObject.transform());
  pad.AddComponent<engine::RectTransform>().Stretch();
  pad.AddComponent<engine::Image>().color = Color{0, 0, 0, 0};
  pad.AddComponent<Kw_TouchRotateSingle>();
}

}  // namespace

void BuildGameScene(const GameSceneDef& def) {
  layers::ConfigureCollisionMatrix();
  const Streets streets = BuildStreets(def);
  const Vector3 start = streets.start;
  BuildDragPad();
  if (auto* systems = engine::Engine::Current().GetModule<engine::SystemRunner>();
      systems && !systems->Get<Kw_MoveToTargetSystem>())
    systems->Add<Kw_MoveToTargetSystem>();

  Object& player = PlayerTemplate();
  player.transform().SetPosition(start);
  if (auto* movement = player.GetComponent<Kw_PlayerMovement>()) {
    movement->edgeMin = streets.edgeMin;
    movement->edgeMax = streets.edgeMax;
  }
  player.AddComponent<Kw_PlayerMaterialChanger>().earnedLooks = EarnedLooks();
  HudDef hud;
  hud.badges = def.leaderCount;
  const HudRefs screens = BuildHud(hud);
  // No marker may cover the player's own leader.
  screens.markerLayout->keepClear = player.transform();
  screens.markerLayout->keepClearHeight = kPlayerFigureTop;
  // Return starts a match from the menu and plays again from either result panel.
  for (const engine::Handle<engine::Button>& b : {screens.playButton, screens.timeOutRestart, screens.killedByRestart})
    if (b) b->isDefault = true;
  player.GetComponent<Kw_PlayerController>()->starWin = BuildRatingPanel().starWin;
  BuildAdPanel();
  const TipsPanelRefs tips = BuildTipsPanel();
  BuildPromoPanel();
  BuildFeedbackOverlay();

  Object& cameraRig = engine::CreateObject("Main Camera");
  cameraRig.tag = "MainCamera";
  auto& lens = cameraRig.AddComponent<engine::Camera>();
  lens.fieldOfView = 50;
  lens.farClipPlane = 400;
  lens.backgroundColor = {0.45f, 0.76f, 1.00f, 1};  // a clear sky; far streets fade into it
  auto& camera = cameraRig.AddComponent<Kw_CamFollower>();
  auto& seeThrough = cameraRig.AddComponent<Kw_ClearViewer>();
  // The ground is under every view: a ray that met it would never find the view free.
  seeThrough.layerMask = Kw_ClearViewer::kLayerMask & ~(1 << layers::kGround);
  // The player's own leader is what must never hide behind a building.
  seeThrough.target = player.transform();
  seeThrough.targetHeight = FigureSizes::kHeight;
  // Looks down at the leader along the follow offset (0, d, -1.5 d): about 34 degrees.
  cameraRig.transform().SetRotation(engine::Quaternion::Euler(34, 0, 0));
  // Before the match the camera shows the player's figure large, where the menu leaves room.
  cameraRig.transform().SetPosition(MenuCameraPosition(start, kPlayerFigureTop, 34, lens.fieldOfView));

  Object& managerObject = engine::CreateObject("GameManager");
  auto& manager = managerObject.AddComponent<Kw_GameManager>();
  manager.leaderCount = def.leaderCount;
  manager.startingPeopleCount = def.startingPeople;
  manager.peoplePerSpawnTick = def.peoplePerSpawnTick;
  manager.globalFollowersLimit = def.peopleLimit;
  const GroupPalette palette = PaletteSwitch::Current();
  manager.data = BuildRoster(def.leaderCount, palette);
  manager.data[0]->groupLeader = player;
  manager.FollowerPrefab = PersonTemplate;
  manager.LeaderPrefab = LeaderTemplate;
  manager.followerMaterial = std::make_shared<Material>("Neutral look", Color{0.85f, 0.85f, 0.85f});
  manager.fillMaterial = std::make_shared<Material>("Fill look", GroupLookColours(palette)[kGroupLookCount - 1]);
  for (int i = 1; i < kGroupLookCount && i < static_cast<int>(manager.data.size()); ++i)
    manager.groupLooks.push_back(manager.data[static_cast<std::size_t>(i)]->leaderMaterial);
  manager.groupLooks.push_back(manager.fillMaterial);
  manager.camScript = camera;
  manager.resultBeforeAdsSeconds = static_cast<float>(engine::Settings::Get().resultBeforeAdsSeconds);
  player.GetComponent<Kw_PlayerMaterialChanger>()->KwGameMangerInstance = manager;

  Object& timerObject = engine::CreateObject("GameTimer");
  auto& timer = timerObject.AddComponent<Kw_GameTimer>();
  timer.targetTime = def.matchSeconds;
  timer.timeText = screens.timerText;

  Object& ads = engine::CreateObject("ADManager");
  auto& adManager = ads.AddComponent<Mx_ADManager>();
  // The rating prompt's answers are analytics events.
  ads.AddComponent<_AnalyticsBoot>();
  adManager.packageName = engine::Settings::Get().packageId;
  adManager.tipsad = tips.tips;
  if (def.adRecord) {
    OfflineRecord record = *def.adRecord;
    if (record.gpId.empty()) record.gpId = adManager.packageName;
    adManager.fetchRecord = OfflineRecordFetch(record);
  } else {
    adManager.backendClient = ads.AddComponent<engine::BackendClient>();
    adManager.fetchRecord = Mx_ADManager::FromBackend(adManager.backendClient);
  }
}

GameSceneDef WithCrowd(GameSceneDef def, const engine::Settings::Crowd& crowd, int people) {
  const int defaultCity = GameSceneDef{}.startingPeople;
  def.startingPeople = crowd.startingPeople;
  def.peopleLimit = crowd.peopleLimit;
  def.peoplePerSpawnTick = static_cast<float>(crowd.peopleRefillPerTick);
  def.cityPeople = defaultCity;
  if (people <= 0 || crowd.startingPeople <= 0) return def;
  const double scale = static_cast<double>(people) / crowd.startingPeople;
  def.startingPeople = people;
  def.peopleLimit = static_cast<int>(std::lround(std::min(crowd.peopleLimit * scale, 1e9)));
  def.peoplePerSpawnTick = static_cast<float>(crowd.peopleRefillPerTick * scale);
  def.cityPeople = std::max(1, static_cast<int>(std::lround(defaultCity * scale)));
  return def;
}

CityDef GameCityDef(const GameSceneDef& def) {
  CityDef city;
  city.seed = def.citySeed;
  // The follow camera flies no lower than its nearest distance (14 m): buildings stay below it,
  // so it never ends up inside one; the see-through fades those that hide the player.
  city.maxHeight = 12.5f;
  city.minHeight = 5.0f;
  city.groundLayer = layers::kGround;
  const int defaultPeople = GameSceneDef{}.startingPeople;
  const int people = def.cityPeople > 0 ? def.cityPeople : def.startingPeople;
  if (people == defaultPeople || people <= 0) return city;
  return CityWithStreetArea(city, StreetArea(city) * static_cast<float>(people) / defaultPeople);
}

std::vector<Color> RosterColours(int rows) {
  std::vector<Color> out;
  for (int i = 0; i < rows; ++i) out.push_back(RowColour(i, GroupPalette::Standard));
  return out;
}

void RegisterGameScenes(engine::Engine& engine, const GameSceneDef& def) {
  engine.RegisterScene(kBootSceneName, [] { BuildBootScene(); });
  engine.RegisterScene(kGameSceneName, [def] { BuildGameScene(def); });
  engine.RegisterScene(kSamplesSceneName, [] { BuildSamplesScene(); });
  RegisterAdsConsoleScene(engine);
}
