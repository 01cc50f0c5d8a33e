// The ad manager: its start-up, what it shows and logs, its retries, the banner, the store
// jump, and a shared rewarded video whose events never reach a manager of a scene gone.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "support/ads_scene.h"

using engine::AdNetwork;

namespace {

// Exercises the ad manager inside a loaded scene, with record fetches that stay unanswered until a
// test calls Answer. Load builds the scene, and the new manager sends a fetch and starts loading
// an interstitial and the rewarded video; Settle lets the network reply. Showing depends on both a
// loaded ad and the record held at that moment, so the order of Settle, Answer and the show call
// decides the outcome. The rewarded video is shared by the whole process, which is why reloads,
// retries and event subscriptions get tests of their own.
class AdManager : public AdsScene {};

TEST_F(AdManager, StartsByFetchingTheRecordThenLoadsAnInterstitialAndTheVideo) {
  engine::ScopedLogCapture log;
  Load();
  ASSERT_TRUE(Mx_ADManager::_instance);
  EXPECT_EQ(fetches.size(), 1u) << "one fetch as it is created";
  EXPECT_TRUE(AdNetwork::Get().initialized());
  EXPECT_EQ(AdNetwork::Get().applicationId(), engine::Settings::Get().adApplicationId);
  ASSERT_TRUE(manager().interstitial);
  EXPECT_EQ(manager().interstitial->unitId(), engine::Settings::Get().adInterstitialUnitId);
  // Still loading because no time has passed for the network's answer; the loaded state is checked
  // after Settle.
  EXPECT_EQ(manager().interstitial->state(), engine::Ad::State::Loading);
  EXPECT_EQ(engine::RewardBasedVideoAd::Instance().state(), engine::Ad::State::Loading);
  EXPECT_EQ(engine::RewardBasedVideoAd::Instance().unitId(), engine::Settings::Get().adRewardedVideoUnitId);
  EXPECT_FALSE(manager().mg.isShowAd) << "no ads before a record arrives";
  Settle();
  EXPECT_EQ(log.Count("HandleInterstitialLoaded event received"), 1);
  EXPECT_TRUE(manager().interstitial->IsLoaded());
}

// Being loaded and being switched on are separate conditions with different traces. An ad that is
// not loaded gets the "not ready" line whatever the switch says, while a loaded ad held back by
// the switch is silent.
TEST_F(AdManager, ShowInterstitialShowsOnlyALoadedAdWhileAdsAreOn) {
  struct Case {
    bool loaded, showAd, shown;
    int notReadyLines;
  };
  const Case cases[] = {
      {true, true, true, 0}, {true, false, false, 0}, {false, true, false, 1}, {false, false, false, 1}};
  for (const Case& c : cases) {
    // A fresh scene per case gives a new manager without a record and an interstitial that is
    // still loading, so nothing carries over from the case before.
    Load();
    if (c.loaded) Settle();
    Answer(c.showAd);
    engine::ScopedLogCapture log;
    manager().ShowInterstitial();
    Step();
    // The second operand matters when both sides are null: the comparison alone would then be true
    // and count as a shown ad.
    EXPECT_EQ(AdNetwork::Get().shownAd() == manager().interstitial.Get() && AdNetwork::Get().shownAd(), c.shown)
        << c.loaded << c.showAd;
    EXPECT_EQ(log.Count("Interstitial is not ready yet"), c.notReadyLines) << c.loaded << c.showAd;
    // The one extra line for a shown ad comes from its opening.
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.notReadyLines + (c.shown ? 1 : 0)) << "nothing else is logged";
    // Clears the screen, or the next case would find this ad still on it.
    AdNetwork::Get().CloseShownAd();
  }
}

TEST_F(AdManager, ShowRewardBasedVideoAlwaysFetchesAndShowsOnlyWithTheRecordHeldNow) {
  Load();
  manager().ShowRewardBasedVideo();  // not loaded, no record
  // One fetch from the start and one from this call, even though there was nothing to show.
  EXPECT_EQ(fetches.size(), 2u);
  Settle();
  manager().ShowRewardBasedVideo();  // loaded, but ads are still off
  // The call has sent another fetch, but it is unanswered and the call does not wait for it. The
  // switch it reads is still off, so the loaded video stays hidden.
  EXPECT_EQ(fetches.size(), 3u);
  Step();
  EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr);
  Answer(true);
  manager().ShowRewardBasedVideo();
  Step();
  EXPECT_EQ(AdNetwork::Get().shownAd(), &engine::RewardBasedVideoAd::Instance());
  // Three calls, one showing: the counter moves with shown videos, not with requests.
  EXPECT_EQ(manager().videosShown, 1);
}

TEST_F(AdManager, AFailedInterstitialCountsOnceAndIsRequestedAgainAfterAWait) {
  AdNetwork::Get().SetFillRate(0);
  engine::ScopedLogCapture log;
  Load();
  const engine::Handle<engine::InterstitialAd> first = manager().interstitial;
  // Taken after the start-up loads, so the differences below count retries alone.
  const int loads = AdNetwork::Get().counts().loads;
  Settle();
  EXPECT_EQ(manager().ti, 1);
  EXPECT_EQ(log.Count("HandleInterstitialFailedToLoad event received with message: No fill"), 1);
  EXPECT_EQ(AdNetwork::Get().counts().loads, loads) << "not tried again at once";
  const float wait = static_cast<float>(engine::Settings::Get().adRetryFirstSeconds);
  // The failure fell within Settle, so its wait began before this line and ends during it. The new
  // request is then so recent that it is still loading.
  StepSeconds(wait);
  // Accepts both stages of a destruction: the handle may already be empty, or may still reach an
  // object that is marked as destroyed.
  EXPECT_TRUE(!first || first->destroyed()) << "the failed one is destroyed";
  ASSERT_TRUE(manager().interstitial);
  EXPECT_NE(manager().interstitial.Get(), first.Get());
  EXPECT_EQ(manager().interstitial->state(), engine::Ad::State::Loading);
  // One new interstitial load, and one new video load for the video that failed silently.
  EXPECT_EQ(AdNetwork::Get().counts().loads, loads + 2);
  Settle();
  EXPECT_EQ(manager().ti, 2) << "each retry waits for its own answer";
}

// Each format doubles its own wait after a failure until the cap holds it. If the first wait were
// 5 s and the cap 60 s, the gaps would be 5, 10, 20, 40, 60 and 60. With answers on the next
// frame, the gap between two failures is nearly the wait itself.
TEST_F(AdManager, FailedLoadsWaitLongerEachTimePerFormatAndAFillStartsOver) {
  engine::AdNetworkDef def;
  def.fillRate = 0;
  def.loadDelaySeconds = 0;  // every answer on the next frame: a retry at once would fail every frame
  AdNetwork::Get().Reset(def);
  std::vector<float> videoFailures;
  // The manager logs nothing for a failed video, so the test listens on the shared video itself.
  // It subscribes before Load to catch the first failure too.
  engine::RewardBasedVideoAd::Instance().OnAdFailedToLoad.Subscribe(
      [&](const engine::Ad&, const engine::AdEventArgs&) { videoFailures.push_back(engine::Time::time()); });
  Load();
  std::vector<float> interstitialFailures;
  // 1800 frames of 1/30 s make one minute. Without waits this would collect a failure in nearly
  // every frame, hence the upper bound of 12 below.
  for (int frame = 0; frame < 60 * 30; ++frame) {
    const int before = manager().ti;
    Step();
    if (manager().ti != before) interstitialFailures.push_back(engine::Time::time());
  }
  const engine::Settings& s = engine::Settings::Get();
  for (const auto* failures : {&interstitialFailures, &videoFailures}) {
    ASSERT_GE(failures->size(), 4u);
    EXPECT_LE(failures->size(), 12u) << "a minute of no fill";
    for (std::size_t i = 1; i < failures->size(); ++i) {
      // Gap 1 has exponent 0 and is the plain first wait; gap 2 is twice that, and so on up to the
      // maximum.
      const double expected =
          std::min(s.adRetryFirstSeconds * std::pow(2.0, static_cast<double>(i - 1)), s.adRetryMaxSeconds);
      // The tolerance of 0.1 s is three frames, which covers the frames spent on the request and
      // its answer.
      EXPECT_NEAR((*failures)[i] - (*failures)[i - 1], expected, 0.1) << "wait " << i;
    }
  }
  // A fill starts over: the next failure waits the first wait again.
  AdNetwork::Get().SetFillRate(1);
  // The pending wait can be as long as the maximum, so a second more is sure to contain the retry
  // and its successful load.
  StepSeconds(static_cast<float>(s.adRetryMaxSeconds) + 1);
  ASSERT_TRUE(manager().interstitial->IsLoaded());
  // Zero means the next failure starts from the first wait; the forced failure that follows
  // confirms it.
  EXPECT_EQ(manager().interstitialRetrySeconds, 0);
  AdNetwork::Get().SetFillRate(0);
  manager().RequestInsert();
  Step(2);
  EXPECT_FLOAT_EQ(manager().interstitialRetrySeconds, static_cast<float>(s.adRetryFirstSeconds));
}

// Loads succeed here and the showing fails, a separate path from a failed load. A new load must
// follow for both formats, as an ad that could not be shown is used up.
TEST_F(AdManager, AnAdThatFailsToShowIsLoggedAndLoadedAgain) {
  engine::AdNetworkDef def;
  def.fillRate = 1;
  def.loadDelaySeconds = kDelay;
  def.showFailRate = 1;
  AdNetwork::Get().Reset(def);
  engine::ScopedLogCapture log;
  Load();
  Settle();
  Answer(true);
  const engine::Handle<engine::InterstitialAd> first = manager().interstitial;
  manager().ShowInterstitial();
  manager().ShowRewardBasedVideo();
  Step(2);
  EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr) << "neither came on screen";
  EXPECT_EQ(AdNetwork::Get().counts().showFailures, 2);
  EXPECT_EQ(AdNetwork::Get().counts().interstitialsShown + AdNetwork::Get().counts().videosShown, 0);
  EXPECT_EQ(log.Count("HandleInterstitialFailedToShow event received with message: The ad could not be shown"), 1);
  // The interstitial is replaced by a new object, whereas the shared video keeps its instance and
  // just loads again.
  EXPECT_NE(manager().interstitial.Get(), first.Get()) << "a new interstitial";
  EXPECT_EQ(manager().interstitial->state(), engine::Ad::State::Loading);
  EXPECT_EQ(engine::RewardBasedVideoAd::Instance().state(), engine::Ad::State::Loading);
}

// Both shows are asked for in the same frame, so the video waits behind the interstitial and comes
// up when that closes. The load counter is read before the first close to tell apart what each
// close triggers.
TEST_F(AdManager, AClosedVideoIsLoadedOnceMoreAndAClosedInterstitialNot) {
  Load();
  Settle();
  Answer(true);
  manager().ShowInterstitial();
  manager().ShowRewardBasedVideo();
  Step();
  const int loads = AdNetwork::Get().counts().loads;
  ASSERT_TRUE(AdNetwork::Get().CloseShownAd());  // the interstitial
  Step(2);
  EXPECT_EQ(AdNetwork::Get().counts().loads, loads) << "a closed interstitial requests nothing";
  ASSERT_EQ(AdNetwork::Get().shownAd(), &engine::RewardBasedVideoAd::Instance());
  ASSERT_TRUE(AdNetwork::Get().CloseShownAd());
  Step(2);
  EXPECT_EQ(AdNetwork::Get().counts().loads, loads + 1);
  EXPECT_EQ(engine::RewardBasedVideoAd::Instance().state(), engine::Ad::State::Loading);
}

// Comparing handles taken before and after the second request shows that the banner was replaced,
// not kept. After Settle the first handle is empty and one banner has been shown in total.
TEST_F(AdManager, TwoBannerRequestsLeaveOneBanner) {
  Load();
  manager().RequestBanner();
  const engine::Handle<engine::BannerView> first = manager().bannerView;
  manager().RequestBanner();
  ASSERT_TRUE(manager().bannerView);
  EXPECT_NE(manager().bannerView.Get(), first.Get());
  EXPECT_EQ(manager().bannerView->size().width, 320);
  EXPECT_EQ(manager().bannerView->size().height, 50);
  EXPECT_EQ(manager().bannerView->position(), engine::AdPosition::Bottom);
  Settle();
  EXPECT_FALSE(first) << "the first banner was destroyed before the second was made";
  EXPECT_EQ(AdNetwork::Get().shownBanner(), manager().bannerView.Get());
  EXPECT_EQ(AdNetwork::Get().counts().bannersShown, 1);
  manager().DestroyBanner();
  EXPECT_EQ(AdNetwork::Get().shownBanner(), nullptr);
}

TEST_F(AdManager, WithoutARecordNothingIsEverShown) {
  Load();
  Settle();
  for (int i = 0; i < 3; ++i) {
    manager().ShowInterstitial();
    manager().ShowRewardBasedVideo();
    // Lets the network and the manager run on between attempts, in case a show was delayed instead
    // of refused.
    Settle();
  }
  EXPECT_EQ(AdNetwork::Get().counts().interstitialsShown + AdNetwork::Get().counts().videosShown, 0);
  EXPECT_FALSE(manager().mg.isShowAd);
  // Without an answer the odds stay at 0, the value at which the rating prompt is not offered.
  EXPECT_EQ(manager().randomNumber, 0);
  EXPECT_EQ(manager().packageName, "com.example.scene") << "the scene's value stays";
}

TEST_F(AdManager, ARecordAnsweredAfterTheSceneWasReloadedIsDropped) {
  Load();
  // The fetch of the first manager is still open here, and the reload destroys its owner before
  // any answer.
  ASSERT_TRUE(engine.ReloadActiveScene());
  Step();
  ASSERT_EQ(fetches.size(), 2u);
  EXPECT_FALSE(fetches[0]) << "the first manager is gone";
  // Plays the late answer as a receiver should: ask the handle first and apply the record only if
  // the manager still exists. Here the handle is empty, so nothing is applied.
  if (Mx_ADManager* stale = fetches[0].Get()) stale->ApplyRecord(Table{});
  EXPECT_FALSE(manager().mg.isShowAd);
  Answer(true, 4);
  EXPECT_TRUE(manager().mg.isShowAd);
  EXPECT_EQ(manager().randomNumber, 4);
  EXPECT_EQ(manager().packageName, "com.example.record");
}

TEST_F(AdManager, AfterReloadsEveryRewardedVideoEventReachesOnlyTheLiveManager) {
  Load();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(engine.ReloadActiveScene());
    Step();
  }
  // This object survives the scenes, so a manager that did not unsubscribe when destroyed would
  // leave a handler behind with each reload. Five managers have existed by now, and a count of 5
  // per event would be the result.
  engine::RewardBasedVideoAd& video = engine::RewardBasedVideoAd::Instance();
  for (const engine::AdEvent* e :
       {&video.OnAdLoaded, &video.OnAdFailedToLoad, &video.OnAdFailedToShow, &video.OnAdOpening, &video.OnAdStarted,
        &video.OnAdRewarded, &video.OnAdClosed, &video.OnAdLeavingApplication})
    EXPECT_EQ(e->subscriberCount(), 1) << "only the live manager listens";
  // Written as i + 1 < size so that an empty list does not wrap an unsigned subtraction. Of five
  // fetches, 0 to 3 belong to destroyed managers and the last to the live one.
  for (std::size_t i = 0; i + 1 < fetches.size(); ++i) EXPECT_FALSE(fetches[i]) << "manager " << i << " is gone";
  Answer(true);

  // Failed to load: the live manager asks once more after its wait (a handler of a gone manager
  // would run on a destroyed object here).
  AdNetwork::Get().SetFillRate(0);
  // The fill rate was lowered first, so the load answered during this wait fails and the retry
  // path starts.
  Settle();
  StepSeconds(static_cast<float>(engine::Settings::Get().adRetryFirstSeconds));
  EXPECT_EQ(video.state(), engine::Ad::State::Loading);
  // Raised while the retry is still loading, so that its answer is a fill and the video can be
  // shown next.
  AdNetwork::Get().SetFillRate(1);
  Settle();
  ASSERT_TRUE(video.IsLoaded());
  // Opening, started, left the application, rewarded, closed.
  manager().ShowRewardBasedVideo();
  Step();
  ASSERT_EQ(AdNetwork::Get().shownAd(), &video);
  AdNetwork::Get().LeaveFromShownAd();
  Step();
  const int loads = AdNetwork::Get().counts().loads;
  AdNetwork::Get().CloseShownAd();
  Step(2);
  EXPECT_EQ(AdNetwork::Get().counts().loads, loads + 1) << "one new load after the close, from one manager";
  // One open load means one manager reacted to the close; a leftover handler would have asked for
  // another.
  EXPECT_EQ(AdNetwork::Get().pendingCount(), 1);
}

// Adds the cleanup for tests that change the browser command, which belongs to the application and
// would otherwise stay changed for later tests.
class StoreJump : public AdManager {
 protected:
  ~StoreJump() override { engine::Application::SetBrowserCommand("xdg-open"); }
};

TEST_F(StoreJump, WithAPackageTheStoreWebPageIsOpenedAndWithoutOneNothing) {
  Load();
  EXPECT_EQ(Mx_ADManager::StorePageUrl("com.example.game"),
            "https://" + engine::Settings::Get().storeWebHost + "/store/apps/details?id=com.example.game");
  // A browser that cannot start says so in the log: the line shows that an address was opened.
  engine::Application::SetBrowserCommand("/nonexistent/browser");
  {
    engine::ScopedLogCapture log;
    manager().packageName.clear();
    manager().RotateGooglePlay();
    // The single line is the jump's own. A second one would mean that a browser start was tried
    // without a package.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "跳转市场");
  }
  {
    engine::ScopedLogCapture log;
    manager().packageName = "com.example.game";
    manager().RotateGooglePlay();
    // The second line is the failed browser start, the sign that a page was really requested.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "跳转市场");
    EXPECT_NE(log.lines()[1].text.find("could not start"), std::string::npos) << log.lines()[1].text;
  }
}

}  // namespace
