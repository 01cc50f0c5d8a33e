/*
 * Assembles the start-up scene: one object that carries the boot manager and the feed reader, and
 * a screen with the title and a progress bar. The manager is set up from the scene definition and
 * the engine's settings. The bar keeps no time of its own; each frame it asks the manager's shared
 * instance how far the wait has come.
 */
#include "game/scenes/boot_scene.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/xml_reader.h"
#include "game/scenes/panel_kit.h"

using namespace panel_kit;

namespace {

constexpr engine::Vector2 kBarSize{420, 28};
// The gap between track and fill on each side: the fill is 28 - 2 * 5 = 18 high and at most 410
// wide.
constexpr float kBarInset = 5;

// The bar's fill follows the boot wait, so that the wait reads as the game getting ready.
class BootProgressBar : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> fill;
  void Update() override {
    const AdManager* m = AdManager::instance.Get();
    // Without a manager instance or a fill, the bar keeps its last width.
    if (!m || !fill) return;
    // Half the wait gives 205 of 410. Nothing is clamped here, so the fill stays inside the track
    // as long as BootProgress stays within 0 to 1.
    fill->sizeDelta.x = (kBarSize.x - 2 * kBarInset) * m->BootProgress();
  }
};

void BuildBootScreen() {
  engine::Object& cameraRig = engine::CreateObject("Main Camera");
  cameraRig.tag = "MainCamera";
  cameraRig.AddComponent<engine::Camera>().backgroundColor = {0.45f, 0.76f, 1.00f, 1};  // the game's sky
  engine::Object& canvas = OverlayCanvas("Boot Canvas", 0);
  Label("Title", canvas, {kCentre, {0, 120}, {700, 136}}, "THRONG",
        {118, look::kWhite, engine::TextAnchor::MiddleCenter, true, 6});
  Label("Tagline", canvas, {kCentre, {0, 30}, {700, 38}}, "LEAD THE BIGGEST CROWD",
        {30, look::kGold, engine::TextAnchor::MiddleCenter, true, 2});
  engine::Image& track = Plate("Progress", canvas, {kCentre, {0, -90}, kBarSize}, look::kChip, kBarSize.y * 0.5f);
  const float inner = kBarSize.y - 2 * kBarInset;
  engine::Image& fill =
      Plate("Fill", track.gameObject(), {{0, 0.5f}, {kBarInset, 0}, {0, inner}, {0, 0.5f}}, look::kGold, inner * 0.5f);
  // The fill starts with no width and is pinned at its left end, so changing the width alone
  // extends it to the right.
  canvas.AddComponent<BootProgressBar>().fill = fill.gameObject().GetComponent<engine::RectTransform>();
}

}  // namespace

void BuildBootScene(const BootSceneDef& def) {
  const engine::Settings& s = engine::Settings::Get();
  engine::Object& o = engine::CreateObject("Boot");
  AdManager& m = o.AddComponent<AdManager>();
  m.NextSceneToload = def.nextScene;
  m.timetoload = static_cast<float>(s.bootWaitSeconds);
  m.IsPortrait = def.portrait;
  m.channelName = static_cast<ChannelName>(s.promoChannel);
  m.serviceGameID = s.videoAdsGameId;
  m.isDebug = def.debugPanel;
  // The feed reader goes on with the manager into the game scene.
  o.AddComponent<XMLReader>();
  BuildBootScreen();
}
