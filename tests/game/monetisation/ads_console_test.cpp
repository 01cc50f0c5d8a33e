// The ad test consoles: the console's buttons at their places drive each format whatever any
// ad switch says, every event is logged in its own words, the rate label is a whole number;
// the rewarded test bench loads the test unit and logs its two events; the analytics start
// writes its key, channel and this install's own id to the event log in the data folder; the
// service video button shows the second ads service's ad and logs how it ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/player_prefs.h"
#include "engine/services/video_ads.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "engine/platform/screen.h"
#include "engine/services/analytics.h"
#include "engine/services/ads/ad_network.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_event_system.h"
#include "game/monetisation/analytics_boot.h"
#include "game/monetisation/install_id.h"
#include "game/monetisation/kw_ads_demo_console.h"
#include "game/monetisation/rewarded_ad_test.h"
#include "support/test_world.h"

namespace {

// Drives the demo console, the rewarded test bench, the analytics boot and the install id against
// simulated ad services, checking them mainly by the lines they log. The fixture registers three
// modules with the engine and sets the process-wide ad network to fill with certainty after half a
// second. A typical test creates the console, taps a button's rectangle, steps until the network
// answers, then counts log lines. The network keeps its state between tests, so it is reset both
// before and after one. A log capture begins after the console exists when start-up lines must
// stay out of the counts.
class AdsConsole : public TestWorld {
 protected:
  AdsConsole() {
    engine.AddModule(ads);
    engine.AddModule(ui);
    engine.AddModule(videoAds);
    engine::AdNetworkDef def;
    // A chance of 1 makes loads succeed without luck. The test of failed loads replaces this whole
    // definition before it creates its console.
    def.fillRate = 1;
    def.loadDelaySeconds = 0.5;
    def.countdownSeconds = 0;
    engine::AdNetwork::Get().Reset(def);
  }
  // The network outlives the fixture, so a definition left here would change the fill rate and
  // delay of whichever test runs next.
  ~AdsConsole() override { engine::AdNetwork::Get().Reset({}); }
  Kw_AdsDemoConsole& Console() {
    auto& c = engine.CreateObject("Console").AddComponent<Kw_AdsDemoConsole>();
    // One frame lets the component start before a test taps it. The smoothing test relies on it
    // being exactly one.
    Step();
    return c;
  }
  // Longer than the 0.5 s load delay by a tenth, so a request made just before has its answer when
  // this returns.
  void Settle() { StepSeconds(0.6f); }
  /// A tap in the middle of a GUI rectangle (top-left origin).
  void Tap(const engine::Rect& r) {
    const float h = static_cast<float>(engine::Screen::height());
    // GUI rectangles count y down from the top and touches count it up from the bottom, hence the
    // subtraction. The button at 0.75 h with height 0.15 h has its centre at 0.825 h, so the
    // finger goes to 0.175 h.
    const engine::Vector2 p{r.x + r.width * 0.5f, h - (r.y + r.height * 0.5f)};
    // Press and release need a frame of their own: with both set before a single step, the console
    // would not see the finger held and then lifted.
    engine::Input::TouchDown(0, p);
    Step();
    engine::Input::TouchUp(0, p);
    Step();
  }
  // The index follows the order of kButtons: 0 and 1 request and destroy the banner, 2 to 4
  // request, show and destroy the interstitial, 5 and 6 request and show the rewarded video, 7
  // shows the service video. Reordering that table silently redirects the taps below.
  engine::Rect Spot(int i) const {
    return Kw_AdsDemoConsole::ButtonRect(Kw_AdsDemoConsole::kButtons[i], static_cast<float>(engine::Screen::width()),
                                         static_cast<float>(engine::Screen::height()));
  }

  engine::AdsModule ads;
  engine::UIEventSystem ui;
  engine::VideoAdsModule videoAds;
};

// A frame of 2 s is a rate of 0.5, which must give 1; rounding half to even would give 0. The
// frame time of 0 has no finite rate and gets the infinity sign instead of a division result.
TEST(AdsConsoleText, TheRateIsAWholeNumberRoundedHalfAway) {
  const struct {
    float dt;
    const char* text;
  } cases[] = {{1.0f / 60, "60 fps"},    {1.0f / 29.6f, "30 fps"}, {0.0625f, "16 fps"},
               {1.0f / 59.4f, "59 fps"}, {2.0f, "1 fps"},          {0, "∞ fps"}};
  for (const auto& c : cases) EXPECT_EQ(Kw_AdsDemoConsole::FpsText(c.dt), c.text) << c.dt;
}

TEST_F(AdsConsole, DrawsItsButtonsRateAndOutputAtTheirPlaces) {
  Console();
  Kw_AdsDemoConsole::OutputMessage("hello");
  Step();
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  std::vector<engine::GUI::Command> buttons, labels;
  // Whatever is not a button lands in the labels, so the count of two further down also notices a
  // stray command of another kind.
  for (const auto& c : engine::GUI::commands())
    (c.kind == engine::GUI::Command::Kind::Button ? buttons : labels).push_back(c);
  ASSERT_EQ(buttons.size(), 8u);
  EXPECT_EQ(buttons[0].text, "Request\nBanner");
  EXPECT_FLOAT_EQ(buttons[0].rect.x, w * 0.1f);
  EXPECT_FLOAT_EQ(buttons[0].rect.y, h * 0.05f);
  EXPECT_FLOAT_EQ(buttons[6].rect.x, w * 0.55f);
  EXPECT_FLOAT_EQ(buttons[6].rect.y, h * 0.225f);
  EXPECT_EQ(buttons[6].text, "Show\nRewarded Video");
  EXPECT_EQ(buttons[7].text, "Show\nService Video");
  EXPECT_FLOAT_EQ(buttons[7].rect.y, h * 0.4f);
  EXPECT_FLOAT_EQ(buttons[4].rect.y, h * 0.75f);
  EXPECT_FLOAT_EQ(buttons[4].rect.width, w * 0.35f);
  EXPECT_FLOAT_EQ(buttons[4].rect.height, h * 0.15f);
  // Font sizes are cut to whole numbers, not rounded: a screen 720 wide gives 25.2 and so 25.
  EXPECT_EQ(buttons[0].fontSize, static_cast<int>(w * 0.035f));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].alignment, engine::TextAnchor::LowerRight);
  EXPECT_FLOAT_EQ(labels[0].rect.width, w);
  EXPECT_EQ(labels[0].fontSize, static_cast<int>(h * 0.06f));
  EXPECT_FLOAT_EQ(labels[0].content.b, 0.5f);
  EXPECT_FLOAT_EQ(labels[0].content.r, 0);
  EXPECT_EQ(labels[1].text, "hello");
  EXPECT_FLOAT_EQ(labels[1].rect.y, h * 0.925f);
  EXPECT_FLOAT_EQ(labels[1].rect.height, h * 0.05f);
}

// A step closes a tenth of the gap, so the gap shrinks by 0.9 per frame. From 0 with frames of
// 1/30 s the first value is about 0.0033, and after 200 more frames the remainder is far below the
// tolerance.
TEST_F(AdsConsole, TheFrameTimeIsSmoothedTowardTheFrame) {
  Kw_AdsDemoConsole& c = Console();
  const float after1 = c.smoothedDeltaTime();
  EXPECT_NEAR(after1, kFrame * 0.1f, 1e-6f) << "one frame moves a tenth of the way from 0";
  Step(200);
  EXPECT_NEAR(c.smoothedDeltaTime(), kFrame, 1e-5f);
  EXPECT_EQ(Kw_AdsDemoConsole::FpsText(c.smoothedDeltaTime()), "30 fps");
}

TEST_F(AdsConsole, DestroyingWhatIsNotThereDoesNothingAndShowingWhatIsNotLoadedSaysSo) {
  Console();
  engine::ScopedLogCapture log;
  Tap(Spot(1));  // Destroy Banner
  Tap(Spot(4));  // Destroy Interstitial
  // Checked before the two show taps, because those do log and would hide a line written by a
  // destroy.
  EXPECT_TRUE(log.lines().empty());
  Tap(Spot(3));
  Tap(Spot(6));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "Interstitial is not ready yet");
  EXPECT_EQ(log.lines()[1].text, "Reward based video ad is not ready yet");
}

// Requests go out first and are answered together in one Settle, then the two full-screen ads are
// shown one after the other. The interstitial must be closed before the video is tapped, since one
// ad holds the screen at a time.
TEST_F(AdsConsole, EachFormatIsRequestedShownAndLoggedInItsOwnWords) {
  Kw_AdsDemoConsole& c = Console();
  engine::ScopedLogCapture log;
  Tap(Spot(0));
  ASSERT_TRUE(c.banner());
  EXPECT_EQ(c.banner()->position(), engine::AdPosition::Top);
  EXPECT_EQ(c.banner()->size().width, engine::AdSize::kFullWidth);
  Tap(Spot(2));
  Tap(Spot(5));
  // The video is one shared object, so its unit is read from the instance and not from the
  // console.
  EXPECT_EQ(engine::RewardBasedVideoAd::Instance().unitId(), engine::Settings::Get().consoleRewardedVideoUnitId);
  Settle();
  EXPECT_EQ(log.Count("HandleAdLoaded event received"), 1);
  EXPECT_EQ(log.Count("HandleInterstitialLoaded event received"), 1);
  EXPECT_EQ(log.Count("HandleRewardBasedVideoLoaded event received"), 1);

  Tap(Spot(3));  // the interstitial, with no ad switch to ask
  Step();
  EXPECT_EQ(log.Count("HandleInterstitialOpened event received"), 1);
  engine::AdNetwork::Get().CloseShownAd();
  Step(2);
  EXPECT_EQ(log.Count("HandleInterstitialClosed event received"), 1);

  Tap(Spot(6));
  Step();
  EXPECT_EQ(log.Count("HandleRewardBasedVideoOpened event received"), 1);
  EXPECT_EQ(log.Count("HandleRewardBasedVideoStarted event received"), 1);
  engine::AdNetwork::Get().CloseShownAd();
  // Two frames give the close time to reach the console's handlers; the reward and the close are
  // both expected by then.
  Step(2);
  EXPECT_EQ(log.Count("HandleRewardBasedVideoRewarded event received for 10 coins"), 1);
  EXPECT_EQ(log.Count("HandleRewardBasedVideoClosed event received"), 1);

  Tap(Spot(4));
  // Destroying also empties the console's handle, so a later request starts from nothing.
  EXPECT_FALSE(c.interstitialAd());
  Tap(Spot(1));
  EXPECT_FALSE(c.banner());
}

TEST_F(AdsConsole, FailedLoadsAreLoggedWithTheirMessageAndNotRetried) {
  engine::AdNetworkDef def;
  def.fillRate = 0;
  def.loadDelaySeconds = 0.5;
  def.failureMessage = "No fill";
  // Has to come before Console(), so the console meets the network that refuses its loads.
  engine::AdNetwork::Get().Reset(def);
  Kw_AdsDemoConsole& c = Console();
  engine::ScopedLogCapture log;
  c.RequestBanner();
  c.RequestInterstitial();
  c.RequestRewardBasedVideo();
  Settle();
  // The second wait is what proves that no retry happens. A failure arrives at 0.5 s, an immediate
  // new request would fail at about 1.0 s, and the two waits run to 1.2 s, so a count of 2 would
  // show it.
  Settle();
  EXPECT_EQ(log.Count("HandleFailedToReceiveAd event received with message: No fill"), 1);
  EXPECT_EQ(log.Count("HandleInterstitialFailedToLoad event received with message: No fill"), 1);
  EXPECT_EQ(log.Count("HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 1);
}

TEST_F(AdsConsole, TheRequestCarriesTheTestDevicesAndTargeting) {
  const engine::AdRequest r = Kw_AdsDemoConsole::CreateAdRequest();
  EXPECT_EQ(r.testDevices, (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(r.gender, engine::AdRequest::Gender::Male);
  EXPECT_EQ(r.birthday.year, 1985);
  EXPECT_EQ(r.birthday.month, 1);
  EXPECT_EQ(r.birthday.day, 1);
  // Compared with an optional that holds false, since an unset tag is a different answer: the
  // request must state that it is not child-directed.
  EXPECT_EQ(r.tagForChildDirectedTreatment, std::optional<bool>(false));
  ASSERT_EQ(r.extras.size(), 1u);
  EXPECT_EQ(r.extras[0].first, "color_bg");
  EXPECT_EQ(r.extras[0].second, "9B30FF");
}

// The bench asks for its video and checks at its start whether it is loaded, which cannot be true
// yet. The test therefore shows the video itself once the load has settled and looks for the
// bench's two log lines.
TEST_F(AdsConsole, TheRewardedBenchLoadsTheTestUnitAndLogsTheVideosOpeningAndStart) {
  engine::ScopedLogCapture log;
  engine.CreateObject("Bench").AddComponent<RewardedAdTest>();
  Step();
  EXPECT_EQ(engine::AdNetwork::Get().applicationId(), RewardedAdTest::kTestApplicationId);
  EXPECT_EQ(engine::RewardBasedVideoAd::Instance().unitId(), RewardedAdTest::kTestRewardedVideoUnitId);
  Settle();
  ASSERT_TRUE(engine::RewardBasedVideoAd::Instance().IsLoaded());
  EXPECT_EQ(log.Count("广告已经打开了"), 0) << "not loaded at its start: nothing shown";
  engine::RewardBasedVideoAd::Instance().Show();
  Step(2);
  EXPECT_EQ(log.Count("广告已经打开了"), 1);
  EXPECT_EQ(log.Count("广告开始播放"), 1);
}

TEST_F(AdsConsole, TheAnalyticsStartWritesKeyChannelAndThisInstallsProfileToTheDataFolder) {
  // Clears a stored install id, so the boot has to make one during the step below.
  engine::PlayerPrefs::DeleteAll();
  engine.CreateObject("Boot").AddComponent<_AnalyticsBoot>();
  Step();
  const std::filesystem::path file = std::filesystem::path(engine::Application::persistentDataPath()) / "analytics.log";
  ASSERT_EQ(engine::Analytics::logPath(), file.string());
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  const std::string& key = engine::Settings::Get().analyticsAppKey;
  // Read after the boot has run: this returns the id the boot stored, so finding it in the file
  // ties the logged profile to this install.
  const std::string id = InstallId();
  EXPECT_EQ(id.size(), 16u);
  // Searching for both lines as one piece also proves their order and that nothing is written
  // between them.
  EXPECT_NE(s.str().find("start appKey=" + key + " channel=Android\nprofileSignIn " + id + "\n"), std::string::npos)
      << s.str();
}

TEST_F(AdsConsole, EachInstallDrawsItsOwnIdOnceAndKeepsItWithoutTouchingTheMatchsNumbers) {
  engine::PlayerPrefs::DeleteAll();
  engine::Random::InitState(4);
  const int untouched = engine::Random::Range(0, 1 << 30);
  // The same seed again, so the next draw must equal the reference taken above. If making the id
  // drew from the engine's generator, the sequence would have moved on and the numbers would
  // differ.
  engine::Random::InitState(4);
  const std::string first = InstallId();
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), untouched);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
  engine::PlayerPrefs::Reload();
  EXPECT_EQ(InstallId(), first) << "kept in the preferences";
  engine::PlayerPrefs::DeleteAll();  // another install
  EXPECT_NE(InstallId(), first);
  engine::ScopedLogCapture log;
  // The id is stored in two halves. With the low one gone the other must not be used alone: a new
  // id is made, the loss is logged, and the new one is kept from then on.
  engine::PlayerPrefs::DeleteKey(kInstallIdLowKey);
  const std::string remade = InstallId();
  EXPECT_EQ(log.Count("analytics: the stored install id is only half there; making a new one"), 1);
  EXPECT_EQ(InstallId(), remade);
}

TEST_F(AdsConsole, TheServiceVideoButtonShowsTheSecondServicesAdAndLogsHowItEnded) {
  struct Case {
    double fill, skip;
    const char* logged;
    double seconds;  // until the result
  };
  // A skipped ad reports at half its length and a finished one at its full length. With no fill
  // there is nothing to play, so the failure is due at once, though still not inside the tap.
  const Case cases[] = {
      {1, 0, "Ad Finished. Rewarding player...", engine::VideoAds::adSeconds},
      {1, 1, "Ad skipped. Son, I am dissapointed in you", engine::VideoAds::adSeconds / 2},
      {0, 0, "I swear this has never happened to me before", 0},
  };
  Console();
  for (const Case& c : cases) {
    engine::VideoAds::Configure({c.fill, c.skip});
    engine::ScopedLogCapture log;
    Tap(Spot(7));
    EXPECT_TRUE(engine::VideoAds::isInitialized()) << "started as the boot manager would";
    EXPECT_EQ(log.Count(c.logged), 0) << "never inside the show";
    // Stops 0.2 s short of the result, then goes 0.3 s on, so the line must appear within that
    // window. For the failure the result is due at 0, and the maximum turns -0.2 into no wait.
    StepSeconds(std::max(0.0f, static_cast<float>(c.seconds) - 0.2f));
    EXPECT_EQ(log.Count(c.logged), 0) << c.logged;
    StepSeconds(0.3f);
    EXPECT_EQ(log.Count(c.logged), 1) << c.logged;
    EXPECT_FALSE(engine::VideoAds::isShowing());
  }
}

}  // namespace
