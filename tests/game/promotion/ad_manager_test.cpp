/*
 * Runs the boot manager in a simulated world of 30 frames a second and checks when it moves on,
 * which manager survives repeated loads, and how it treats feed addresses, ads and its debug
 * panel. Loading "Boot" builds a manager from the fixture's fields, and the manager carries itself
 * over into "Next". The manager handle, the forced network state and the time scale are static and
 * outlive a scene, so a case that needs a fresh manager removes the old one first.
 */
#include "game/promotion/ad_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/services/video_ads.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_event_system.h"
#include "support/scoped_env.h"
#include "support/test_world.h"

namespace {

// A boot scene of one manager that loads "Next" (a scene of one marker) after its wait.
class BootManager : public TestWorld {
 protected:
  BootManager() {
    engine.AddModule(ui);
    engine.AddModule(videoAds);
    // The builder reads wait, channel and debug through the captured fixture when the scene is
    // loaded, so a test has to set them before LoadScene.
    engine.RegisterScene("Boot", [this] {
      engine::Object& o = engine::CreateObject("Boot");
      AdManager& m = o.AddComponent<AdManager>();
      m.NextSceneToload = "Next";
      m.timetoload = wait;
      m.serviceGameID = "12345";
      m.channelName = channel;
      m.isDebug = debug;
    });
    engine.RegisterScene("Next", [] { engine::CreateObject("Next marker"); });
  }
  ~BootManager() override { engine::Network::Force(false); }

  bool InNext() const { return engine.activeSceneName() == "Next"; }
  /// Ends the process's manager, as a new process would start without one.
  void ForgetManager() {
    // Removal takes a frame, so the handle is cleared only after the Step. With an old manager
    // left in place, the next Boot load would keep that one and drop the newly configured one.
    if (AdManager::instance) engine::Destroy(AdManager::instance->gameObject());
    Step();
    AdManager::instance = nullptr;
  }

  engine::UIEventSystem ui;
  engine::VideoAdsModule videoAds;
  float wait = 3;
  ChannelName channel = ChannelName::Main;
  bool debug = false;
};

TEST_F(BootManager, WaitsItsTimeWithANetworkAndNoneWithout) {
  struct Case {
    bool network;
    int frames;  // frames until the next scene is built
  };
  // 3 s at 30 fps is 90 frames; without a network the first frame loads it.
  for (const Case c : {Case{true, 90}, Case{false, 1}}) {
    SCOPED_TRACE(c.network);
    engine::Network::Force(c.network);
    ASSERT_TRUE(engine.LoadScene("Boot"));
    int frames = 0;
    // The limit of 200 frames, well above the 90 expected, ends the loop with a failed count
    // instead of a hang when the scene never changes.
    while (!InNext() && frames < 200) {
      Step();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_TRUE(InNext());
    // The manager went on into the next scene, renamed.
    ASSERT_TRUE(AdManager::instance);
    EXPECT_EQ(AdManager::instance->gameObject().name, "AdManager");
    ForgetManager();
  }
}

TEST_F(BootManager, LoadingTheBootSceneAgainKeepsTheFirstManager) {
  ASSERT_TRUE(engine.LoadScene("Boot"));
  // No network is forced on here, so the three-second wait is skipped and two frames are enough to
  // reach "Next".
  Step(2);
  ASSERT_TRUE(InNext());
  AdManager* first = AdManager::instance.Get();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(engine.LoadScene("Boot"));
    Step(2);
  }
  EXPECT_EQ(AdManager::instance.Get(), first);
  EXPECT_EQ(engine::FindObjectsOfType<AdManager>().size(), 1u);
  // A second manager never gets to its boot wait: the process stays in the scene it loaded.
  EXPECT_EQ(engine.activeSceneName(), "Boot");
  // The objects do not pile up: one manager and what the last scene holds.
  EXPECT_EQ(engine.objectCount(), 1);
  EXPECT_EQ(engine::VideoAds::initializeCalls(), 1);
  EXPECT_TRUE(engine::VideoAds::testMode());
}

TEST_F(BootManager, TheChannelPicksItsFeedAddressAndAnUnknownOneKeepsTheOld) {
  const auto file = std::filesystem::path(testing::TempDir()) / "five-feeds.json";
  std::ofstream(file)
      << R"({"promoFeedUrls": ["http://a/0.xml", "http://a/1.xml", "http://a/2.xml", "", "http://a/4.xml"]})";
  ScopedEnv env("THRONG_SETTINGS", file.c_str());
  engine::Settings::Reload();
  channel = ChannelName::Third;
  ASSERT_TRUE(engine.LoadScene("Boot"));
  AdManager& m = *AdManager::instance;
  // No frame has run since LoadScene, so the address must be picked during the load, after the
  // builder has set channelName. Third takes index 2 of the list.
  EXPECT_EQ(m.AllCommonUrl, "http://a/2.xml");
  m.AllCommonUrl = "http://127.0.0.1:1/kept.xml";
  // The five feeds have indexes 0 to 4, so 7 matches none. Disabling and enabling makes the
  // manager pick again, and the address set by hand must survive that.
  m.channelName = static_cast<ChannelName>(7);
  m.SetEnabled(false);
  m.SetEnabled(true);
  EXPECT_EQ(m.AllCommonUrl, "http://127.0.0.1:1/kept.xml");
  engine::Settings::Reload();
}

TEST_F(BootManager, OpenMenuSceneLogsOnceAndLoadsNothing) {
  ASSERT_TRUE(engine.LoadScene("Boot"));
  Step(2);
  engine::ScopedLogCapture log;
  AdManager& m = *AdManager::instance;
  m.StartCoroutine(m.OpenMenuScene(0.5f, true));
  // Both waits end within the 1.5 s below. The one of 0.5 s comes first and logs; the one of 1 s
  // then finds the menu already loaded and stays silent.
  m.StartCoroutine(m.OpenMenuScene(1.0f, false));
  StepSeconds(1.5f);
  EXPECT_TRUE(m.IsMenuLoaded);
  EXPECT_EQ(log.Count("-------- CallToOpenMenuScene IsFromXml=True"), 1);
  EXPECT_EQ(log.Count("-------- CallToOpenMenuScene IsFromXml=False"), 0);
  EXPECT_TRUE(InNext());
}

TEST_F(BootManager, AnAdPausesGameTimeUntilItEndsAndLogsItsResult) {
  ASSERT_TRUE(engine.LoadScene("Boot"));
  Step(2);
  AdManager& m = *AdManager::instance;
  engine::ScopedLogCapture log;
  // A scale other than 1 shows that the earlier value is restored, not merely reset to normal
  // speed.
  engine::Time::SetTimeScale(0.5f);
  m.ShowAd();
  ASSERT_TRUE(engine::VideoAds::isShowing());
  m.ShowAd();  // one at a time
  m.StartCoroutine(m.WaitForAd());
  Step();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  // The ad's length in frames plus two to spare. Game time stands at zero meanwhile, so the ad
  // cannot be timed by scaled time.
  Step(static_cast<int>(engine::VideoAds::adSeconds * 30) + 2);
  EXPECT_FALSE(engine::VideoAds::isShowing());
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  EXPECT_EQ(log.Count("Ad Finished. Rewarding player..."), 1);
  engine::Time::SetTimeScale(1);
}

TEST_F(BootManager, AdCallbackhandlerLogsOneLineForEachKnownResultAndNoneElse) {
  const struct {
    int result;
    const char* line;
  } cases[] = {{0, "I swear this has never happened to me before"},
               {1, "Ad skipped. Son, I am dissapointed in you"},
               {2, "Ad Finished. Rewarding player..."},
               {3, nullptr},
               {-1, nullptr}};
  for (const auto& c : cases) {
    engine::ScopedLogCapture log;
    AdManager::AdCallbackhandler(c.result);
    ASSERT_EQ(log.lines().size(), c.line ? 1u : 0u) << c.result;
    if (c.line) {
      EXPECT_EQ(log.lines()[0].text, c.line);
    }
  }
}

TEST_F(BootManager, TheDebugPanelDrawsSixButtonsOnlyWhenAsked) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    debug = on;
    // The manager from the previous round would otherwise outlive the load, and the new value of
    // debug would never be seen.
    ForgetManager();
    ASSERT_TRUE(engine.LoadScene("Boot"));
    Step();
    int buttons = 0;
    for (const engine::GUI::Command& c : engine::GUI::commands())
      if (c.kind == engine::GUI::Command::Kind::Button) {
        EXPECT_EQ(c.rect.width, 100);
        EXPECT_EQ(c.rect.height, 60);
        EXPECT_EQ(c.text, AdManager::kDebugButtons[buttons]);
        ++buttons;
      }
    EXPECT_EQ(buttons, on ? 6 : 0);
  }
}

}  // namespace
