// The ads service's stand-in: loads answered after the delay and never inside the call, fill
// drawn from the seed, shows queued one at a time with their events in order, banners, and
// subscriptions that die with their owner.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/ads/ad.h"
#include "engine/services/ads/ad_network.h"
#include "support/test_world.h"

using engine::Ad;
using engine::AdEventArgs;
using engine::AdNetwork;
using engine::AdNetworkDef;
using engine::InterstitialAd;
using engine::RewardBasedVideoAd;

namespace {

/// Writes every event of the ads it is attached to into one list, in the order they arrive.
struct Recorder {
  // One line per event, "name event" with an optional ": detail", for example "i failed: No fill".
  // The handlers hold a pointer to this recorder, so it must stay in place for as long as they can
  // be called.
  std::vector<std::string> seen;
  void Attach(Ad& ad, const std::string& name) {
    // Builds one handler per event name. It keeps its own copy of the ad's name, while the event
    // name stays a bare pointer, which is enough because the callers below pass string literals.
    auto add = [this, name](const char* what) {
      return [this, name, what](const Ad&, const AdEventArgs& e) {
        std::string line = name + " " + what;
        if (!e.Message.empty()) line += ": " + std::string(e.Message);
        // The amount is cut to a whole number, so a reward of 10 coins reads "v rewarded: coins
        // 10".
        if (!e.RewardType.empty())
          line += ": " + std::string(e.RewardType) + " " + std::to_string(static_cast<int>(e.RewardAmount));
        seen.push_back(line);
      };
    };
    ad.OnAdLoaded.Subscribe(add("loaded"));
    ad.OnAdFailedToLoad.Subscribe(add("failed"));
    ad.OnAdFailedToShow.Subscribe(add("show failed"));
    ad.OnAdOpening.Subscribe(add("opening"));
    ad.OnAdClosed.Subscribe(add("closed"));
    ad.OnAdLeavingApplication.Subscribe(add("left"));
    // Only the rewarded video has these two events. For an interstitial the cast gives null and
    // they are skipped.
    if (auto* video = dynamic_cast<RewardBasedVideoAd*>(&ad)) {
      video->OnAdStarted.Subscribe(add("started"));
      video->OnAdRewarded.Subscribe(add("rewarded"));
    }
  }
};

// Draws nothing and notes each call in order, so a test can compare the whole sequence of what was
// put on screen and taken off.
struct FakePresenter : engine::AdPresenter {
  std::vector<std::string> calls;
  void PresentAd(const Ad& ad, double countdown) override {
    // The countdown is cut to a whole number: the 3 seconds set by Filled() give "interstitial 3"
    // or "video 3".
    calls.push_back((ad.format() == engine::AdFormat::Interstitial ? "interstitial " : "video ") +
                    std::to_string(static_cast<int>(countdown)));
  }
  void ShowBanner(const engine::BannerView& b) override { calls.push_back("banner " + b.unitId()); }
  void HideBanner() override { calls.push_back("hide banner"); }
};

class AdNetworkTest : public TestWorld {
 protected:
  AdNetworkTest() {
    engine.AddModule(ads);
    Reset({});
  }
  // The network is reached through Get() and outlives the test. The presenters are locals of the
  // test bodies, already gone here, so the pointer to them is dropped. The reset also replaces the
  // rewarded video, whose handlers may point into rec, and it runs while rec still exists because
  // members are destroyed after this body.
  ~AdNetworkTest() override {
    AdNetwork::Get().SetPresenter(nullptr);
    AdNetwork::Get().Reset({});
  }
  // Sets the delay to 1 second whatever def says. The tests count on it: 11 frames of 0.1 s are
  // enough for a load to be answered. Passing false for initialise leaves the service as the reset
  // left it, for the case where loads must fail.
  void Reset(AdNetworkDef def, bool initialise = true) {
    def.loadDelaySeconds = 1.0;
    AdNetwork::Get().Reset(def);
    if (initialise) engine::MobileAds::Initialize("ca-app-pub-0000000000000000~0000000000");
  }
  // With the default rate every load is filled, and with 0 none is. The countdown of 3 is what the
  // presenter's notes show.
  AdNetworkDef Filled(double fill = 1.0) {
    AdNetworkDef d;
    d.fillRate = fill;
    d.countdownSeconds = 3;
    return d;
  }
  engine::AdsModule ads;
  Recorder rec;
};

TEST_F(AdNetworkTest, ALoadIsAnsweredAfterTheDelayDuringAFrameNeverInsideTheCall) {
  Reset(Filled());
  auto ad = InterstitialAd::Create("unit");
  rec.Attach(*ad, "i");
  ad->LoadAd({});
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(ad->state(), Ad::State::Loading);
  // Nine frames of 0.1 s make 0.9 s, short of the 1 second delay. The tenth frame below reaches
  // it.
  Step(9, 0.1f);
  EXPECT_TRUE(rec.seen.empty()) << "answered before the delay";
  Step(1, 0.1f);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"i loaded"}));
  EXPECT_TRUE(ad->IsLoaded());
  // A second load while one is under way is the same load: one answer.
  ad->Destroy();
  auto other = InterstitialAd::Create("unit");
  rec.Attach(*other, "j");
  other->LoadAd({});
  other->LoadAd({});
  // 1.2 s is long enough for two separate loads to have been answered, so a single "j loaded"
  // shows that the second call joined the first.
  Step(12, 0.1f);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"i loaded", "j loaded"}));
}

TEST_F(AdNetworkTest, AFailedLoadCarriesTheMessage) {
  struct Case {
    const char* what;
    double fill;
    bool initialise;
    const char* expected;
  };
  // Each case has a single cause of failure: the first is initialised but has no fill, the second
  // would be filled if it were initialised.
  const Case cases[] = {
      {"no fill", 0.0, true, "i failed: No fill"},
      {"not initialised", 1.0, false, "i failed: The ads service is not initialised"},
  };
  for (const Case& c : cases) {
    Reset(Filled(c.fill), c.initialise);
    Recorder r;
    auto ad = InterstitialAd::Create("unit");
    r.Attach(*ad, "i");
    ad->LoadAd({});
    Step(11, 0.1f);
    EXPECT_EQ(r.seen, (std::vector<std::string>{c.expected})) << c.what;
    EXPECT_EQ(ad->state(), Ad::State::Idle) << c.what;
    ad->Show();  // a failed ad cannot be shown
    Step(2, 0.1f);
    EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr) << c.what;
  }
}

TEST_F(AdNetworkTest, TheFillFollowsTheRateAndTheSeed) {
  // Gives one character per load, '1' for filled and '0' for not. The reset at the start puts the
  // seed back, so each run draws from the beginning and two runs can be compared character by
  // character.
  auto run = [&](double fill, std::uint64_t seed) {
    AdNetworkDef d = Filled(fill);
    d.seed = seed;
    Reset(d);
    std::string fills;
    for (int i = 0; i < 200; ++i) {
      auto ad = InterstitialAd::Create("unit");
      ad->LoadAd({});
      Step(11, 0.1f);
      fills += ad->IsLoaded() ? '1' : '0';
      ad->Destroy();
    }
    return fills;
  };
  const std::string a = run(0.5, 3), b = run(0.5, 3), c = run(0.5, 4);
  EXPECT_EQ(a, b) << "the same seed gives the same fills";
  EXPECT_NE(a, c);
  const auto ones = std::count(a.begin(), a.end(), '1');
  // Half of 200 loads is 100, and the standard deviation is about 7, so the limits lie some four
  // deviations away. With a fixed seed the count does not vary between runs.
  EXPECT_GT(ones, 70);
  EXPECT_LT(ones, 130);
  const std::string none = run(0.0, 3);
  EXPECT_EQ(std::count(none.begin(), none.end(), '1'), 0);
  const std::string full = run(1.0, 3);
  EXPECT_EQ(std::count(full.begin(), full.end(), '1'), 200);
}

TEST_F(AdNetworkTest, ShowsGoOnScreenOneAtATimeWithTheirEventsInOrder) {
  Reset(Filled());
  FakePresenter presenter;
  AdNetwork::Get().SetPresenter(&presenter);
  auto inter = InterstitialAd::Create("i-unit");
  // Taken after Reset, which replaces the one rewarded video; a reference from before it would
  // point to the old one. Being shared, the video gets its unit with the load, not at creation as
  // the interstitial does.
  RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
  rec.Attach(*inter, "i");
  rec.Attach(video, "v");
  inter->LoadAd({});
  video.LoadAd({}, "v-unit");
  Step(11, 0.1f);
  EXPECT_EQ(video.unitId(), "v-unit");
  // Drops the two "loaded" lines, so that the list compared below holds the events of the shows
  // alone.
  rec.seen.clear();

  // Both asked in one frame, as at the end of a match.
  inter->Show();
  video.Show();
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr) << "nothing on screen before the next poll";
  Step();
  EXPECT_EQ(AdNetwork::Get().shownAd(), inter.Get());
  EXPECT_EQ(presenter.calls, (std::vector<std::string>{"interstitial 3"}));
  // Leaving the application does not take the ad off the screen: the close that follows still
  // finds it there.
  EXPECT_TRUE(AdNetwork::Get().LeaveFromShownAd());
  EXPECT_TRUE(AdNetwork::Get().CloseShownAd());
  Step();
  EXPECT_EQ(AdNetwork::Get().shownAd(), &video);
  EXPECT_EQ(presenter.calls, (std::vector<std::string>{"interstitial 3", "video 3"}));
  EXPECT_TRUE(AdNetwork::Get().CloseShownAd());
  EXPECT_FALSE(AdNetwork::Get().CloseShownAd()) << "nothing left on screen";
  Step(3);
  // The interstitial's events all come before the video's first one, though both shows were asked
  // for in the same frame. The reward comes before the close.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"i opening", "i left", "i closed", "v opening", "v started",
                                                "v rewarded: coins 10", "v closed"}));
  EXPECT_FALSE(inter->IsLoaded());
  EXPECT_FALSE(video.IsLoaded());
  EXPECT_EQ(AdNetwork::Get().counts().interstitialsShown, 1);
  EXPECT_EQ(AdNetwork::Get().counts().videosShown, 1);
  // Shown and closed: showing it again needs a new load.
  inter->Show();
  Step(2);
  EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr);
}

TEST_F(AdNetworkTest, AShowThatFailsNeverComesOnScreenAndSaysWhy) {
  AdNetworkDef d = Filled();
  // Loads are still filled, so both ads are ready and what fails is the show itself.
  d.showFailRate = 1;
  Reset(d);
  FakePresenter presenter;
  AdNetwork::Get().SetPresenter(&presenter);
  auto inter = InterstitialAd::Create("i-unit");
  RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
  rec.Attach(*inter, "i");
  rec.Attach(video, "v");
  inter->LoadAd({});
  video.LoadAd({}, "v-unit");
  Step(11, 0.1f);
  rec.seen.clear();
  inter->Show();
  video.Show();
  Step(2);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"i show failed: The ad could not be shown",
                                                "v show failed: The ad could not be shown"}));
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr);
  EXPECT_EQ(AdNetwork::Get().queuedShows(), 0);
  EXPECT_EQ(inter->state(), Ad::State::Idle) << "spent: it must be loaded again";
  EXPECT_EQ(AdNetwork::Get().counts().showFailures, 2);
  EXPECT_EQ(AdNetwork::Get().counts().interstitialsShown + AdNetwork::Get().counts().videosShown, 0);
}

TEST_F(AdNetworkTest, APresenterSetWhileAnAdIsOnScreenGetsIt) {
  Reset(Filled());
  auto inter = InterstitialAd::Create("i-unit");
  inter->LoadAd({});
  Step(11, 0.1f);
  inter->Show();
  Step();
  ASSERT_NE(AdNetwork::Get().shownAd(), nullptr);
  FakePresenter later;  // a scene loaded again builds a new panel
  // The ad came on screen with no presenter set. Setting one hands the ad over within this call,
  // as no frame runs before the check.
  AdNetwork::Get().SetPresenter(&later);
  EXPECT_EQ(later.calls, (std::vector<std::string>{"interstitial 3"}));
}

TEST_F(AdNetworkTest, AnAdDestroyedInsideItsOwnEventIsSafeAndSilent) {
  Reset(Filled(0.0));
  engine::Handle<InterstitialAd> ad = InterstitialAd::Create("unit");
  int failures = 0;
  // What a retrying owner does: destroy the failed ad and make a new one, inside the event.
  std::function<void(const Ad&, const AdEventArgs&)> retry = [&](const Ad&, const AdEventArgs&) {
    ++failures;
    ad->Destroy();
    ad = InterstitialAd::Create("unit");
    // The handler subscribes itself to the new ad, which is why it is a std::function with a name:
    // a lambda cannot refer to itself by the variable it initialises when that is declared auto.
    ad->OnAdFailedToLoad.Subscribe(retry);
    ad->LoadAd({});
  };
  ad->OnAdFailedToLoad.Subscribe(retry);
  ad->LoadAd({});
  // With no fill, the answers come at about 1, 2 and 3 s, and 3.2 s leaves a little room for frame
  // rounding. The third failure starts a fourth load, which is the one still pending.
  Step(32, 0.1f);
  EXPECT_EQ(failures, 3) << "one answer per delay, each retry waiting for its own";
  EXPECT_EQ(AdNetwork::Get().pendingCount(), 1);
}

TEST_F(AdNetworkTest, ASubscriptionEndsWithItsOwner) {
  Reset(Filled());
  struct Owner : engine::Component {
    int loaded = 0;
    void OnLoaded(const Ad&, const AdEventArgs&) { ++loaded; }
  };
  engine::Object& first = engine.CreateObject("first");
  engine::Object& second = engine.CreateObject("second");
  Owner& a = first.AddComponent<Owner>();
  Owner& b = second.AddComponent<Owner>();
  RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
  // Subscribing with a component and its method ties the subscription to that component, unlike
  // the plain handlers used elsewhere in these tests.
  video.OnAdLoaded.Subscribe(a, &Owner::OnLoaded);
  video.OnAdLoaded.Subscribe(b, &Owner::OnLoaded);
  EXPECT_EQ(video.OnAdLoaded.subscriberCount(), 2);
  engine.Destroy(first);
  Step();
  EXPECT_EQ(video.OnAdLoaded.subscriberCount(), 1);
  video.LoadAd({}, "v");
  Step(11, 0.1f);
  // Only b is read: a went with its object.
  EXPECT_EQ(b.loaded, 1);
}

TEST_F(AdNetworkTest, TheNewestBannerIsTheOneOnScreen) {
  Reset(Filled());
  FakePresenter presenter;
  AdNetwork::Get().SetPresenter(&presenter);
  auto first = engine::BannerView::Create("b1", {320, 50}, engine::AdPosition::Bottom);
  first->LoadAd({});
  Step(11, 0.1f);
  EXPECT_EQ(AdNetwork::Get().shownBanner(), first.Get());
  first->Destroy();
  auto second = engine::BannerView::Create("b2", {320, 50}, engine::AdPosition::Bottom);
  second->LoadAd({});
  EXPECT_EQ(AdNetwork::Get().shownBanner(), nullptr) << "a banner shows once it has loaded";
  Step(11, 0.1f);
  // No test code asks for a show: a banner goes up when its load is answered, and destroying the
  // first one takes it down before the second has loaded.
  EXPECT_EQ(presenter.calls, (std::vector<std::string>{"banner b1", "hide banner", "banner b2"}));
  EXPECT_EQ(AdNetwork::Get().counts().bannersShown, 2);
  Step();
  EXPECT_FALSE(first) << "a destroyed banner is freed at the next poll";
}

TEST_F(AdNetworkTest, AResetStartsTheRewardedVideoAfreshWithNoSubscribers) {
  RewardBasedVideoAd& before = RewardBasedVideoAd::Instance();
  before.OnAdLoaded.Subscribe([](const Ad&, const AdEventArgs&) {});
  // A handle can tell that its ad is gone, which the plain reference cannot, so after the reset
  // only the handle is looked at.
  const engine::Handle<RewardBasedVideoAd> old(before);
  Reset(Filled());
  EXPECT_FALSE(old);
  EXPECT_EQ(RewardBasedVideoAd::Instance().OnAdLoaded.subscriberCount(), 0);
}

}  // namespace
