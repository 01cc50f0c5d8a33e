/*
 * Simulates an ad network that moves only when polled, once a frame. A load waits on the network's
 * clock until it is due, then a random draw fills or fails it; a filled banner shows at once,
 * while other formats wait in a queue whose front alone is presented. Outcomes become queued
 * events, delivered at the end of a poll, so handlers may load, show or destroy ads freely. The
 * network owns the ads and the rest refer to them by handle; a presenter, if set, draws them.
 */
#include "engine/services/ads/ad_network.h"

#include "engine/core/engine_state.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {
namespace {
constexpr const char* kNotInitialised = "The ads service is not initialised";
// Room for every ad of a match and their events, so that a steady frame never grows them.
constexpr std::size_t kReserve = 32;
}  // namespace

// --- the formats

void Ad::StartLoad() { AdNetwork::Get().Load(*this); }
void Ad::StartShow() { AdNetwork::Get().Show(*this); }

Handle<InterstitialAd> InterstitialAd::Create(const std::string& unitId) {
  return Handle<InterstitialAd>(
      static_cast<InterstitialAd*>(AdNetwork::Get().Own(std::unique_ptr<Ad>(new InterstitialAd(unitId)))));
}
void InterstitialAd::Destroy() { AdNetwork::Get().Destroy(*this); }

RewardBasedVideoAd& RewardBasedVideoAd::Instance() { return *AdNetwork::Get().video_; }

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unitId) {
  // The unit named by the load in progress stays until it is answered.
  if (state() != State::Loading && state() != State::Showing) unitId_ = unitId;
  StartLoad();
}

Handle<BannerView> BannerView::Create(const std::string& unitId, AdSize size, AdPosition position) {
  AdNetwork& n = AdNetwork::Get();
  // Plain new, because the constructor is private and std::make_unique could not reach it.
  auto* banner = static_cast<BannerView*>(n.Own(std::unique_ptr<Ad>(new BannerView(unitId, size, position))));
  // The newest banner is the one on screen.
  if (n.bannerShown_ && n.presenter_) n.presenter_->HideBanner();
  n.bannerShown_ = false;
  // A replaced banner stays owned until its own Destroy, but a later fill no longer puts it on
  // screen, since Poll compares the ad with banner_.
  n.banner_ = Handle<BannerView>(banner);
  return n.banner_;
}
void BannerView::Destroy() { AdNetwork::Get().Destroy(*this); }

void MobileAds::SetiOSAppPauseOnBackground(bool pause) { AdNetwork::Get().pauseOnBackground_ = pause; }
bool MobileAds::iOSAppPauseOnBackground() { return AdNetwork::Get().pauseOnBackground_; }

void MobileAds::Initialize(const std::string& applicationId) {
  AdNetwork& n = AdNetwork::Get();
  n.initialized_ = true;
  n.applicationId_ = applicationId;
}

// --- the network

// The current engine's: a new engine is a new process for the service, and its ads go with
// the engine that made them.
AdNetwork& AdNetwork::Get() { return EngineState::Current().Get<AdNetwork>(); }

AdNetwork::AdNetwork() { Reset({}); }

void AdNetwork::Reset(const AdNetworkDef& def) {
  // Must come before bannerShown_ is cleared, or the old banner would stay on the presenter, which
  // is itself kept across a reset.
  if (presenter_ && bannerShown_) presenter_->HideBanner();
  def_ = def;
  // The seed alone fixes the stream, so a reset with the same definition repeats the same draws.
  random_ = def.seed ^ 0x9E3779B97F4A7C15ull;
  clock_ = 0;
  initialized_ = false;
  applicationId_.clear();
  loads_.clear();
  events_.clear();
  showQueue_.clear();
  frontPresented_ = false;
  banner_.Reset();
  bannerShown_ = false;
  counts_ = {};
  ads_.clear();
  // The old video went with ads_ above, so a reference from Instance() does not outlive a reset.
  video_ = static_cast<RewardBasedVideoAd*>(Own(std::unique_ptr<Ad>(new RewardBasedVideoAd())));
  for (auto* v : {&loads_, &dueLoads_}) v->reserve(kReserve);
  for (auto* v : {&events_, &delivering_}) v->reserve(kReserve);
  showQueue_.reserve(kReserve);
}

// The list holds pointers, so an ad's address stays the same while the list grows.
Ad* AdNetwork::Own(std::unique_ptr<Ad> ad) {
  ads_.push_back(std::move(ad));
  return ads_.back().get();
}

double AdNetwork::Draw() {
  // splitmix64: the network's own stream, so that ads never shift the match's random numbers.
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 53 bits, as many as a double holds exactly, are divided by 2^53. The result is at
  // least 0 and below 1, so a rate of 1 passes every draw and a rate of 0 none.
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void AdNetwork::Load(Ad& ad) {
  // A loaded ad may load again: it returns to Loading and cannot be shown until that load is
  // answered.
  if (ad.destroyed_ || ad.state_ == Ad::State::Loading || ad.state_ == Ad::State::Showing) return;
  ad.state_ = Ad::State::Loading;
  ++counts_.loads;
  loads_.push_back({Handle<Ad>(ad), clock_ + def_.loadDelaySeconds});
}

void AdNetwork::Show(Ad& ad) {
  // Banners never queue; Poll shows them when they fill.
  if (ad.destroyed_ || ad.state_ != Ad::State::Loaded || ad.format_ == AdFormat::Banner) return;
  // Set on queueing, not on presentation, so a second Show cannot queue the ad twice and a load
  // cannot restart it while it waits.
  ad.state_ = Ad::State::Showing;
  showQueue_.push_back(Handle<Ad>(ad));
}

void AdNetwork::Destroy(Ad& ad) {
  if (ad.destroyed_) return;
  // Its waiting loads, events and place in the show queue are left alone; each is skipped or
  // dropped when its turn comes, because of this flag.
  ad.destroyed_ = true;
  ad.state_ = Ad::State::Idle;
  if (&ad == banner_.Get()) {
    if (bannerShown_ && presenter_) presenter_->HideBanner();
    bannerShown_ = false;
    banner_.Reset();
  }
  // Freed at the next poll: it may be destroyed from inside one of its own events.
  collect_ = true;
}

void AdNetwork::Collect() {
  if (!collect_) return;
  collect_ = false;
  std::erase_if(ads_, [](const std::unique_ptr<Ad>& a) { return a->destroyed_; });
}

const Ad* AdNetwork::shownAd() const {
  for (const Handle<Ad>& h : showQueue_)
    if (const Ad* a = h.Get(); a && !a->destroyed_) return frontPresented_ ? a : nullptr;
  return nullptr;
}

const BannerView* AdNetwork::shownBanner() const { return bannerShown_ ? banner_.Get() : nullptr; }

void AdNetwork::SetPresenter(AdPresenter* presenter) {
  // A presenter set midway is caught up with what is already on screen, without raising Opening or
  // counting the ad again.
  presenter_ = presenter;
  if (!presenter_) return;
  if (const Ad* a = shownAd()) presenter_->PresentAd(*a, def_.countdownSeconds);
  if (const BannerView* b = shownBanner()) presenter_->ShowBanner(*b);
}

void AdNetwork::PresentFront() {
  while (!showQueue_.empty() && (!showQueue_.front() || showQueue_.front()->destroyed_)) {
    // frontPresented_ describes whichever ad is at the front, so it is cleared with each removal.
    showQueue_.erase(showQueue_.begin());
    frontPresented_ = false;
  }
  if (showQueue_.empty() || frontPresented_) return;
  Ad& ad = *showQueue_.front();
  // No draw at a rate of 0, so that the fill draws go on as they would without the setting.
  if (def_.showFailRate > 0 && Draw() < def_.showFailRate) {
    // The ad is spent: it goes back to Idle, leaves the queue, and the next one gets its try in
    // the same poll.
    ad.state_ = Ad::State::Idle;
    ++counts_.showFailures;
    Queue(ad, Kind::FailedToShow, def_.showFailureMessage);
    showQueue_.erase(showQueue_.begin());
    PresentFront();
    return;
  }
  frontPresented_ = true;
  if (ad.format_ == AdFormat::Interstitial) ++counts_.interstitialsShown;
  else ++counts_.videosShown;
  Queue(ad, Kind::Opening);
  if (ad.format_ == AdFormat::RewardedVideo) Queue(ad, Kind::Started);
  if (presenter_) presenter_->PresentAd(ad, def_.countdownSeconds);
}

bool AdNetwork::CloseShownAd() {
  Ad* ad = const_cast<Ad*>(shownAd());
  if (!ad) return false;
  ad->state_ = Ad::State::Idle;
  // Queued ahead of Closed, so handlers hear of the reward before the close.
  if (ad->format_ == AdFormat::RewardedVideo) Queue(*ad, Kind::Rewarded);
  Queue(*ad, Kind::Closed);
  showQueue_.erase(showQueue_.begin());
  frontPresented_ = false;
  return true;
}

bool AdNetwork::LeaveFromShownAd() {
  Ad* ad = const_cast<Ad*>(shownAd());
  if (!ad) return false;
  Queue(*ad, Kind::LeftApplication);
  return true;
}

void AdNetwork::Poll(double seconds) {
  clock_ += seconds;
  // Runs before any event is delivered, so an ad destroyed by its own handler is still there when
  // that handler returns.
  Collect();
  // An ad on screen holds back those queued behind it, so with no loads or events there is nothing
  // to do until it closes.
  if (loads_.empty() && events_.empty() && (showQueue_.empty() || frontPresented_)) return;

  // Answers to the loads that are due, in the order they were made.
  dueLoads_.clear();
  std::erase_if(loads_, [&](const PendingLoad& l) {
    if (!l.ad || l.ad->destroyed_) return true;
    // The margin absorbs rounding in the summed clock: ten steps of 0.1 add up to just under 1.0,
    // yet a load due at 1.0 is answered on the tenth.
    if (l.due > clock_ + 1e-9) return false;
    dueLoads_.push_back(l);
    return true;
  });
  for (const PendingLoad& l : dueLoads_) {
    Ad& ad = *l.ad;
    // Initialisation is tested when the load is answered, not when it was made, and an
    // uninitialised service uses up no draw.
    const bool filled = initialized_ && Draw() < def_.fillRate;
    ad.state_ = filled ? Ad::State::Loaded : Ad::State::Idle;
    if (filled) ++counts_.fills;
    else ++counts_.failures;
    if (filled) Queue(ad, Kind::Loaded);
    else
      Queue(ad, Kind::FailedToLoad,
            initialized_ ? std::string_view(def_.failureMessage) : std::string_view(kNotInitialised));
    if (filled && ad.format_ == AdFormat::Banner && &ad == banner_.Get() && !bannerShown_) {
      bannerShown_ = true;
      ++counts_.bannersShown;
      if (presenter_) presenter_->ShowBanner(static_cast<const BannerView&>(ad));
    }
  }
  PresentFront();

  // Events raised by the handlers (a new load, a show) wait for the next poll.
  delivering_.swap(events_);
  for (const PendingEvent& e : delivering_) Deliver(e);
  delivering_.clear();
}

void AdNetwork::Deliver(const PendingEvent& e) {
  Ad* ad = e.ad.Get();
  // An earlier handler in the same batch may have destroyed the ad, so this is checked for each
  // event.
  if (!ad || ad->destroyed_) return;
  AdEventArgs args;
  switch (e.kind) {
    case Kind::Loaded: ad->OnAdLoaded.Invoke(*ad, args); break;
    case Kind::FailedToLoad:
      args.Message = e.message;
      ad->OnAdFailedToLoad.Invoke(*ad, args);
      break;
    case Kind::FailedToShow:
      args.Message = e.message;
      ad->OnAdFailedToShow.Invoke(*ad, args);
      break;
    case Kind::Opening: ad->OnAdOpening.Invoke(*ad, args); break;
    case Kind::Started:
      // Started and Rewarded exist only on the rewarded video, so they are raised through video_
      // rather than the base class.
      if (ad == video_) video_->OnAdStarted.Invoke(*ad, args);
      break;
    case Kind::Rewarded:
      args.RewardType = def_.rewardType;
      args.RewardAmount = def_.rewardAmount;
      if (ad == video_) video_->OnAdRewarded.Invoke(*ad, args);
      break;
    case Kind::Closed: ad->OnAdClosed.Invoke(*ad, args); break;
    case Kind::LeftApplication: ad->OnAdLeavingApplication.Invoke(*ad, args); break;
  }
}

void AdsModule::OnBeginFrame() { AdNetwork::Get().Poll(Time::unscaledDeltaTime()); }

}  // namespace engine
