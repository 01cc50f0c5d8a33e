/*
 * Builds a scene from a camera, one object carrying the console with its two companion components,
 * and the ad panel; registration hands the engine a function that does this.
 */
#include "game/scenes/ads_console_scene.h"

#include "engine/render/camera.h"
#include "game/monetisation/analytics_boot.h"
#include "game/monetisation/kw_ads_demo_console.h"
#include "game/scenes/ad_panel.h"

void BuildAdsConsoleScene() {
  engine::Object& cameraRig = engine::CreateObject("Main Camera");
  cameraRig.tag = "MainCamera";
  cameraRig.AddComponent<engine::Camera>().backgroundColor = {0.80f, 0.84f, 0.90f, 1};
  engine::Object& console = engine::CreateObject("AdsDemoConsole");
  console.AddComponent<Kw_AdsDemoConsole>();
  console.AddComponent<_AnalyticsBoot>();
  console.AddComponent<_AdsServiceConfig>();
  // The panel makes itself the network's presenter, so the returned reference is not needed.
  BuildAdPanel();
}

void RegisterAdsConsoleScene(engine::Engine& engine) {
  engine.RegisterScene(kAdsConsoleSceneName, [] { BuildAdsConsoleScene(); });
}
