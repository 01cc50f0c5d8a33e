// "throng --scene AdsConsole": the ad test console comes up on its own, with no match, and its
// analytics start reaches the event log.
#include <gtest/gtest.h>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/services/analytics.h"
#include "game/match/kw_game_manager.h"
#include "game/monetisation/analytics_boot.h"
#include "game/monetisation/kw_ads_demo_console.h"
#include "game/scenes/ads_console_scene.h"

namespace {

TEST(AdsConsoleSession, TheSceneOptionLoadsTheConsoleAloneAndUnknownScenesAreRefused) {
  // The switch is static and outlasts the test, so the last line turns it back on.
  engine::Log::SetStderr(false);
  Options o;
  o.headless = true;
  o.scene = kAdsConsoleSceneName;
  {
    // The inner scope destroys this session before the next one is constructed.
    Session s(o, GameSceneDef{});
    // Thirty steps of 1/30 s give the scene one simulated second to start its components before
    // they are looked up.
    for (int i = 0; i < 30; ++i) s.Step(1.0f / 30);
    EXPECT_NE(engine::FindObjectOfType<Kw_AdsDemoConsole>(), nullptr);
    EXPECT_NE(engine::FindObjectOfType<_AdsServiceConfig>(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Kw_GameManager>(), nullptr) << "no match under the console";
    EXPECT_TRUE(engine::Analytics::started());
    EXPECT_EQ(engine::FindObjectOfType<_AdsServiceConfig>()->gameId(), engine::Settings::Get().adsServiceGameId);
    EXPECT_TRUE(engine::FindObjectOfType<_AdsServiceConfig>()->testMode());
  }
  // One letter short of the real name: the constructor has to throw, not fall back to some other
  // scene.
  o.scene = "AdsConsol";
  EXPECT_THROW(Session(o, GameSceneDef{}), std::runtime_error);
  engine::Log::SetStderr(true);
}

}  // namespace
