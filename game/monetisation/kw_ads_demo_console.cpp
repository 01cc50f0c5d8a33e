/*
 * Draws a panel of buttons that try out a banner, an interstitial, the shared rewarded video and a
 * second video ads service. Start initialises the ads library and binds the handlers of the shared
 * video once, while the banner and the interstitial are created, bound and loaded afresh on each
 * request. OnGUI both draws and dispatches, so a press runs its method within the same call.
 * Outcomes come back through the Handle methods, which only log them; the output line changes
 * through OutputMessage alone.
 */
#include "game/monetisation/kw_ads_demo_console.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/platform/settings.h"
#include "engine/platform/screen.h"
#include "engine/services/video_ads.h"
#include "engine/ui/gui.h"
#include "game/promotion/ad_manager.h"

using engine::Ad;
using engine::AdEventArgs;
using engine::Log;

std::string Kw_AdsDemoConsole::outputMessage;

namespace {
// The text is static and outlives a single console, so it is cleared here rather than in
// OnDestroy. The setter is used because outputMessage itself is private.
engine::StaticReset outputReset{[] { Kw_AdsDemoConsole::OutputMessage({}); }};

/// A double as its shortest round-trip text: 10 -> "10", 2.5 -> "2.5".
std::string Plain(double v) {
  // The longest shortest-form double takes 24 characters (-2.2250738585072014e-308), so 32 always
  // suffice and the error code needs no check. to_chars writes no terminator, hence the string is
  // built up to r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

// Widens to double before rounding: a dt of 2 seconds gives 0.5 and reads "1 fps".
std::string Kw_AdsDemoConsole::FpsText(float dt) {
  const double rate = 1.0 / static_cast<double>(dt);
  // deltaTime is 0 until the first Update, and 1 / 0 is infinity, for which llround has no defined
  // result.
  if (!std::isfinite(rate)) return "∞ fps";
  // Half away from zero, as the number format rounds.
  return std::to_string(std::llround(rate)) + " fps";
}

void Kw_AdsDemoConsole::Start() {
  engine::MobileAds::SetiOSAppPauseOnBackground(true);
  engine::MobileAds::Initialize(engine::Settings::Get().consoleAdApplicationId);
  // The video is shared, not created per request, so its handlers are bound here and not in
  // RequestRewardBasedVideo, which would bind them again with each load.
  rewardBasedVideo = engine::RewardBasedVideoAd::Instance();
  engine::RewardBasedVideoAd& v = *rewardBasedVideo;
  v.OnAdLoaded.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoLoaded);
  v.OnAdFailedToLoad.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoFailedToLoad);
  v.OnAdFailedToShow.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoFailedToShow);
  v.OnAdOpening.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoOpened);
  v.OnAdStarted.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoStarted);
  v.OnAdRewarded.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoRewarded);
  v.OnAdClosed.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoClosed);
  v.OnAdLeavingApplication.Subscribe(*this, &Kw_AdsDemoConsole::HandleRewardBasedVideoLeftApplication);
}

// Both calls below do nothing on an empty handle, so a console that never requested an ad can be
// destroyed too.
void Kw_AdsDemoConsole::OnDestroy() {
  // The shared video stays; the console's own ads go with it.
  DestroyBanner();
  DestroyInterstitial();
}

// Moves a tenth of the way to the newest frame time. With steady frames of 0.02 s it goes 0,
// 0.002, 0.0038 and so on, so the label reads far too high at first (500, then 263) and settles
// towards 50.
void Kw_AdsDemoConsole::Update() { deltaTime += (engine::Time::deltaTime() - deltaTime) * 0.1f; }

void Kw_AdsDemoConsole::OnGUI() {
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  engine::GUIStyle rate;
  rate.alignment = engine::TextAnchor::LowerRight;
  // Font sizes follow the screen and are cut to whole numbers: a height of 1080 gives 64.8, so 64.
  rate.fontSize = static_cast<int>(h * 0.06f);
  rate.hasTextColor = true;
  rate.textColor = {0, 0, 0.5f, 1};
  // The rectangle is the whole screen; the LowerRight alignment is what puts the text in the
  // corner.
  engine::GUI::Label({0, 0, w, h}, FpsText(deltaTime), rate);

  engine::GUIStyle button;
  button.fontSize = static_cast<int>(w * 0.035f);
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    // Button draws as well as reports the press, so the loop goes on after a hit; leaving it early
    // would drop the remaining buttons from this pass.
    if (!engine::GUI::Button(ButtonRect(kButtons[i], w, h), kButtons[i].caption, button)) continue;
    // The cases are positions in kButtons: reordering the table without the switch would put
    // captions on the wrong actions. Index 7, the last one, falls to default, as would any entry
    // added after it.
    switch (i) {
      case 0: RequestBanner(); break;
      case 1: DestroyBanner(); break;
      case 2: RequestInterstitial(); break;
      case 3: ShowInterstitial(); break;
      case 4: DestroyInterstitial(); break;
      case 5: RequestRewardBasedVideo(); break;
      case 6: ShowRewardBasedVideo(); break;
      default: ShowServiceVideo(); break;
    }
  }

  engine::GUI::Label(OutputRect(w, h), outputMessage);
}

// The same description serves the banner, the interstitial and the rewarded video, and is built
// anew for each load.
engine::AdRequest Kw_AdsDemoConsole::CreateAdRequest() {
  engine::AdRequest r;
  r.testDevice = true;
  r.testDevices = {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"};
  r.keywords = {"game"};
  r.gender = engine::AdRequest::Gender::Male;
  r.birthday = {1985, 1, 1};
  r.tagForChildDirectedTreatment = false;
  r.extras = {{"color_bg", "9B30FF"}};
  return r;
}

void Kw_AdsDemoConsole::RequestBanner() {
  // The old view goes first, so this console holds at most one banner.
  DestroyBanner();
  bannerView = engine::BannerView::Create(engine::Settings::Get().adBannerUnitId, engine::AdSize::SmartBanner(),
                                          engine::AdPosition::Top);
  engine::BannerView& b = *bannerView;
  b.OnAdLoaded.Subscribe(*this, &Kw_AdsDemoConsole::HandleAdLoaded);
  b.OnAdFailedToLoad.Subscribe(*this, &Kw_AdsDemoConsole::HandleAdFailedToLoad);
  b.OnAdOpening.Subscribe(*this, &Kw_AdsDemoConsole::HandleAdOpened);
  b.OnAdClosed.Subscribe(*this, &Kw_AdsDemoConsole::HandleAdClosed);
  b.OnAdLeavingApplication.Subscribe(*this, &Kw_AdsDemoConsole::HandleAdLeftApplication);
  // Loading comes last, once every handler is bound, so that no event of this load can be missed.
  b.LoadAd(CreateAdRequest());
}

void Kw_AdsDemoConsole::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
  // Emptying the handle makes a second press of the button harmless and lets banner() report that
  // there is none.
  bannerView.Reset();
}

void Kw_AdsDemoConsole::RequestInterstitial() {
  DestroyInterstitial();
  interstitial = engine::InterstitialAd::Create(engine::Settings::Get().adInterstitialUnitId);
  // Each request makes a new object, so the handlers have to be bound again every time.
  engine::InterstitialAd& i = *interstitial;
  i.OnAdLoaded.Subscribe(*this, &Kw_AdsDemoConsole::HandleInterstitialLoaded);
  i.OnAdFailedToLoad.Subscribe(*this, &Kw_AdsDemoConsole::HandleInterstitialFailedToLoad);
  i.OnAdFailedToShow.Subscribe(*this, &Kw_AdsDemoConsole::HandleInterstitialFailedToShow);
  i.OnAdOpening.Subscribe(*this, &Kw_AdsDemoConsole::HandleInterstitialOpened);
  i.OnAdClosed.Subscribe(*this, &Kw_AdsDemoConsole::HandleInterstitialClosed);
  i.OnAdLeavingApplication.Subscribe(*this, &Kw_AdsDemoConsole::HandleInterstitialLeftApplication);
  i.LoadAd(CreateAdRequest());
}

void Kw_AdsDemoConsole::DestroyInterstitial() {
  if (interstitial) interstitial->Destroy();
  interstitial.Reset();
}

void Kw_AdsDemoConsole::ShowInterstitial() {
  // The handle is tested first because IsLoaded is called through it; it is empty until a request
  // and again after a destroy.
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
  else Log::Info("Interstitial is not ready yet");
}

void Kw_AdsDemoConsole::RequestRewardBasedVideo() {
  // Reloads the one shared object instead of replacing it. The unit id is the console's own
  // setting, not the one Mx_ADManager loads with.
  if (rewardBasedVideo) rewardBasedVideo->LoadAd(CreateAdRequest(), engine::Settings::Get().consoleRewardedVideoUnitId);
}

void Kw_AdsDemoConsole::ShowRewardBasedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
  else Log::Info("Reward based video ad is not ready yet");
}

void Kw_AdsDemoConsole::ShowServiceVideo() {
  // An existing boot manager takes over completely; the service is neither started nor shown from
  // here.
  if (AdManager* boot = AdManager::instance.Get()) {
    boot->ShowAd();
    return;
  }
  // Starts the service on the first press only; later presses find it initialised.
  if (!engine::VideoAds::isInitialized()) engine::VideoAds::Initialize(engine::Settings::Get().videoAdsGameId, true);
  // The callback captures nothing, so it does not depend on the console still existing when the
  // video ends.
  const bool shown = engine::VideoAds::Show(
      {}, [](engine::VideoAds::ShowResult r) { AdManager::AdCallbackhandler(static_cast<int>(r)); });
  // Nothing is retried; the button has to be pressed again.
  if (!shown) Log::Info("Service video ad is not ready yet");
}

// --- the banner's events
void Kw_AdsDemoConsole::HandleAdLoaded(const Ad&, const AdEventArgs&) { Log::Info("HandleAdLoaded event received"); }
void Kw_AdsDemoConsole::HandleAdFailedToLoad(const Ad&, const AdEventArgs& args) {
  // The logged name differs from the method's, so search the log for HandleFailedToReceiveAd.
  Log::Info("HandleFailedToReceiveAd event received with message: " + std::string(args.Message));
}
void Kw_AdsDemoConsole::HandleAdOpened(const Ad&, const AdEventArgs&) { Log::Info("HandleAdOpened event received"); }
void Kw_AdsDemoConsole::HandleAdClosed(const Ad&, const AdEventArgs&) { Log::Info("HandleAdClosed event received"); }
void Kw_AdsDemoConsole::HandleAdLeftApplication(const Ad&, const AdEventArgs&) {
  Log::Info("HandleAdLeftApplication event received");
}

// --- the interstitial's events
void Kw_AdsDemoConsole::HandleInterstitialLoaded(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialLoaded event received");
}
void Kw_AdsDemoConsole::HandleInterstitialFailedToLoad(const Ad&, const AdEventArgs& args) {
  Log::Info("HandleInterstitialFailedToLoad event received with message: " + std::string(args.Message));
}
// Only logs: a replacement has to be asked for with the request button, whereas Mx_ADManager
// requests one by itself.
void Kw_AdsDemoConsole::HandleInterstitialFailedToShow(const Ad&, const AdEventArgs& args) {
  Log::Info("HandleInterstitialFailedToShow event received with message: " + std::string(args.Message));
}
void Kw_AdsDemoConsole::HandleInterstitialOpened(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialOpened event received");
}
void Kw_AdsDemoConsole::HandleInterstitialClosed(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialClosed event received");
}
void Kw_AdsDemoConsole::HandleInterstitialLeftApplication(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialLeftApplication event received");
}

// --- the rewarded video's events
void Kw_AdsDemoConsole::HandleRewardBasedVideoLoaded(const Ad&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoLoaded event received");
}
void Kw_AdsDemoConsole::HandleRewardBasedVideoFailedToLoad(const Ad&, const AdEventArgs& args) {
  Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + std::string(args.Message));
}
void Kw_AdsDemoConsole::HandleRewardBasedVideoFailedToShow(const Ad&, const AdEventArgs& args) {
  Log::Info("HandleRewardBasedVideoFailedToShow event received with message: " + std::string(args.Message));
}
void Kw_AdsDemoConsole::HandleRewardBasedVideoOpened(const Ad&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoOpened event received");
}
void Kw_AdsDemoConsole::HandleRewardBasedVideoStarted(const Ad&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoStarted event received");
}
// The console does not load the next video on closing; that takes another press of the request
// button.
void Kw_AdsDemoConsole::HandleRewardBasedVideoClosed(const Ad&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoClosed event received");
}
void Kw_AdsDemoConsole::HandleRewardBasedVideoRewarded(const Ad&, const AdEventArgs& args) {
  // Plain keeps whole amounts short: 10 of type "coins" ends the line with "10 coins", where
  // std::to_string would give "10.000000".
  Log::Info("HandleRewardBasedVideoRewarded event received for " + Plain(args.RewardAmount) + " " +
            std::string(args.RewardType));
}
void Kw_AdsDemoConsole::HandleRewardBasedVideoLeftApplication(const Ad&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoLeftApplication event received");
}
