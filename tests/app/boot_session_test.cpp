// A session without a named scene starts in the boot scene and reaches the game's menu: at once
// without a network, after the boot wait with one; a named scene is started directly.
#include <gtest/gtest.h>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/platform/screen.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/promotion/ad_manager.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/game_scene.h"
#include "support/session_fixture.h"

namespace {

// Steps headless sessions through game time in frames of a thirtieth of a second and watches which
// scene is active and when a match starts. The network is forced on before the Session is built,
// and the feed address is replaced after that but before the first Step, since the AdManager does
// not exist earlier. Scene, ads and match state are read from globals, not from the Session.
constexpr float kFrame = 1.0f / 30.0f;

class BootSession : public SessionFixture {
 protected:
  // The forced network state is global and would carry over into later tests; the destructor also
  // runs when an ASSERT leaves a test early.
  ~BootSession() override { engine::Network::Force(false); }
  /// Seconds of game time until the game scene is the active one (capped).
  static double SecondsToGame(Session& s) {
    double t = 0;
    // The cap ends the loop if the game scene never comes; the result is then about 30, which
    // fails the callers' checks.
    while (engine::Engine::Current().activeSceneName() != kGameSceneName && t < 30) {
      s.Step(kFrame);
      t += kFrame;
    }
    return t;
  }
};

TEST_F(BootSession, WithoutANetworkTheBootAddsAtMostAFewFramesBeforeTheMenu) {
  const Options o = Headless();  // the session keeps a reference
  Session s(o);
  EXPECT_EQ(engine::Engine::Current().activeSceneName(), kBootSceneName);
  EXPECT_EQ(engine::Engine::Current().activeSceneIndex(), 0);
  // 0.3 s is nine frames of 1/30 s.
  EXPECT_LE(SecondsToGame(s), 0.3);
  EXPECT_EQ(engine::Engine::Current().activeSceneIndex(), 1);
  // The AdManager comes with the boot scene and must outlive the change to the game scene; a
  // session started directly in the game scene has none.
  ASSERT_TRUE(AdManager::instance);
}

TEST_F(BootSession, WithANetworkTheBootWaitsItsTime) {
  engine::Network::Force(true);
  Options o = Headless();
  Session s(o);
  // The feed cannot be reached from a test: pointed nowhere, it fails at once.
  AdManager::instance->AllCommonUrl = "http://127.0.0.1:1/feed.xml";
  const double wait = engine::Settings::Get().bootWaitSeconds;
  // Time is counted in whole frames, so the change can be seen a little off the exact wait; two
  // frames are allowed.
  EXPECT_NEAR(SecondsToGame(s), wait, 2 * kFrame);
}

TEST_F(BootSession, TheAutopilotStartsAMatchAfterTheBootWait) {
  engine::Network::Force(true);
  Options o = Headless();
  o.autoplay = true;
  Session s(o);
  AdManager::instance->AllCommonUrl = "http://127.0.0.1:1/feed.xml";
  double t = 0;
  while (!Kw_GameManager::isGameStarted && t < 10) {
    s.Step(kFrame);
    t += kFrame;
  }
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  // The autopilot must not start a match while the boot scene is still waiting.
  EXPECT_GT(t, engine::Settings::Get().bootWaitSeconds);
}

TEST_F(BootSession, TheBootScreenShowsTheTitleAndABarThatFillsOverTheWait) {
  engine::Network::Force(true);
  Options o = Headless();
  Session s(o);
  AdManager::instance->AllCommonUrl = "";
  const auto fillWidth = [] {
    for (engine::Image* image : engine::FindObjectsOfType<engine::Image>())
      if (image->gameObject().name == "Fill") return image->GetComponent<engine::RectTransform>()->sizeDelta.x;
    // No bar gives a negative width, which fails the check that the first width is above 0.
    return -1.0f;
  };
  const auto title = [] {
    for (engine::Text* text : engine::FindObjectsOfType<engine::Text>())
      if (text->text == "THRONG") return true;
    return false;
  };
  const double wait = engine::Settings::Get().bootWaitSeconds;
  ASSERT_GT(wait, 1.0);
  std::vector<float> widths;
  // Samples every half second and stays 0.1 s clear of the scene change: a wait of 3 s would give
  // samples at 0.5 to 2.5 s, as 3.0 is not below 2.9.
  for (int half = 1; half * 0.5 < wait - 0.1; ++half) {
    for (int i = 0; i < 15; ++i) s.Step(kFrame);
    ASSERT_EQ(engine::Engine::Current().activeSceneName(), kBootSceneName);
    EXPECT_TRUE(title());
    widths.push_back(fillWidth());
  }
  // With fewer than two widths the loop below would compare nothing and pass.
  ASSERT_GE(widths.size(), 2u);
  EXPECT_GT(widths.front(), 0);
  for (std::size_t i = 1; i < widths.size(); ++i) EXPECT_GT(widths[i], widths[i - 1]);
}

TEST_F(BootSession, AKeyPressedDuringTheBootWaitIsHeldForTheMenu) {
  engine::Network::Force(true);
  Options o = Headless();
  o.presses.push_back({engine::KeyCode::Space, 0.5});
  Session s(o);
  AdManager::instance->AllCommonUrl = "";
  double t = 0;
  while (!Kw_GameManager::isGameStarted && t < 10) {
    s.Step(kFrame);
    t += kFrame;
  }
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  // The key goes down at 0.5 s, yet the match starts as the wait ends: a lost key would run the
  // loop to its 10 s cap, and one acted on at once would start too early.
  EXPECT_NEAR(t, engine::Settings::Get().bootWaitSeconds, 0.2);
}

TEST_F(BootSession, ANamedSceneStartsDirectly) {
  Options o = Headless();
  o.scene = kGameSceneName;
  Session s(o);
  EXPECT_EQ(engine::Engine::Current().activeSceneName(), kGameSceneName);
  EXPECT_FALSE(AdManager::instance);
}

}  // namespace
