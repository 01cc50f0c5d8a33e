/*
 * Loads an interstitial and the shared rewarded video, shows them on request while the
 * configuration record allows ads, and turns that record into an update dialog and a store jump.
 * Awake publishes the manager and asks for the record; Start then initialises the ads library and
 * begins both loads. Ad events drive the reloads: a failed load is tried again after a growing
 * wait, a failed show or a closed video at once. Answers from the backend reach the manager
 * through handles, since it may be gone by then.
 */
#include "game/monetisation/mx_ad_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/platform/application.h"
#include "engine/platform/device_bridge.h"
#include "engine/platform/settings.h"
#include "game/monetisation/tips_ad.h"

using engine::Ad;
using engine::AdEventArgs;
using engine::Log;

namespace {
constexpr const char* kStorePackage = "com.android.vending";
constexpr const char* kStoreLink = "market://details?id=";
// Lives in the same table as the configuration record, but is read as a DialogInfo.
constexpr const char* kDialogRecordId = "uQK34449";
}  // namespace

namespace {
/// The wait before the next try of a load that failed, `wait` being the last one (0: none):
/// ad networks ask their callers to back off, and a tight loop of failures floods the log.
float NextRetry(float& wait) {
  const engine::Settings& s = engine::Settings::Get();
  // Guards against a maximum set below the first wait: with a first wait of 30 and a maximum of
  // 10, every wait stays 30 instead of dropping to 10.
  const double longest = std::max(s.adRetryMaxSeconds, s.adRetryFirstSeconds);
  // The result is stored through the reference, so the next failure doubles it. With a first wait
  // of 5 and a maximum of 60 the waits are 5, 10, 20, 40, 60, 60.
  wait = static_cast<float>(wait <= 0 ? s.adRetryFirstSeconds : std::min(2.0 * wait, longest));
  return wait;
}
}  // namespace

engine::Handle<Mx_ADManager> Mx_ADManager::_instance;
bool Mx_ADManager::isf = false;

namespace {
// Back to a new process's values with each new engine (a session, a test).
engine::StaticReset staticsReset{[] {
  // isf has to be cleared as well, or the first record of the new session would leave the dialog
  // undecided.
  Mx_ADManager::_instance = nullptr;
  Mx_ADManager::isf = false;
}};
}  // namespace

void Mx_ADManager::Awake() {
  // A manager created later simply takes the place of the earlier one.
  _instance = *this;
  // fetchRecord must be set before this runs, or the fetch is logged as failed. A fetchRecord that
  // answers at once runs ApplyRecord inside this call, so tipsad should be in place too: the first
  // record sets isf even when there is no dialog to show.
  GetRecoard();
}

void Mx_ADManager::Start() {
  // Must precede the requests: RequestRevardAD does nothing while rewardBasedVideo is empty.
  Init();
  RequestInsert();
  RequestRevardAD();
}

void Mx_ADManager::OnDestroy() {
  // The shared video stays; this manager's own ads go with it.
  if (interstitial) interstitial->Destroy();
  if (bannerView) bannerView->Destroy();
}

void Mx_ADManager::Init() {
  engine::MobileAds::Initialize(engine::Settings::Get().adApplicationId);
  rewardBasedVideo = engine::RewardBasedVideoAd::Instance();
  // Bound to this manager: once its scene is gone, its handlers are never run.
  engine::RewardBasedVideoAd& v = *rewardBasedVideo;
  // Bound once, as the video object is kept across loads. Because it is shared, events of loads
  // started by another component arrive here too.
  v.OnAdLoaded.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoLoaded);
  v.OnAdFailedToLoad.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoFailedToLoad);
  v.OnAdFailedToShow.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoFailedToShow);
  v.OnAdOpening.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoOpened);
  v.OnAdStarted.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoStarted);
  v.OnAdRewarded.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoRewarded);
  v.OnAdClosed.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoClosed);
  v.OnAdLeavingApplication.Subscribe(*this, &Mx_ADManager::HandleRewardBasedVideoLeftApplication);
}

void Mx_ADManager::RequestInsert() {
  // Also the target of the delayed retry, so an earlier interstitial is normally still held here
  // and is destroyed before its handle is overwritten.
  if (interstitial) interstitial->Destroy();
  interstitial = engine::InterstitialAd::Create(engine::Settings::Get().adInterstitialUnitId);
  engine::InterstitialAd& i = *interstitial;
  i.OnAdLoaded.Subscribe(*this, &Mx_ADManager::HandleInterstitialLoaded);
  i.OnAdFailedToLoad.Subscribe(*this, &Mx_ADManager::HandleInterstitialFailedToLoad);
  i.OnAdFailedToShow.Subscribe(*this, &Mx_ADManager::HandleInterstitialFailedToShow);
  i.OnAdOpening.Subscribe(*this, &Mx_ADManager::HandleInterstitialOpened);
  i.OnAdClosed.Subscribe(*this, &Mx_ADManager::HandleInterstitialClosed);
  i.OnAdLeavingApplication.Subscribe(*this, &Mx_ADManager::HandleInterstitialLeftApplication);
  // Loading starts only after the handlers are bound, since the retry depends on receiving the
  // failure event.
  i.LoadAd(Request());
}

void Mx_ADManager::RequestRevardAD() {
  // Loads into the same object each time, so there is nothing to destroy or bind again.
  if (rewardBasedVideo) rewardBasedVideo->LoadAd(Request(), engine::Settings::Get().adRewardedVideoUnitId);
}

void Mx_ADManager::RequestBanner() {
  if (bannerView) bannerView->Destroy();
  // No handlers are bound to the banner, so its events touch neither ti nor the retry waits.
  // mg.isShowAd is not consulted either; the caller decides whether a banner may appear.
  bannerView = engine::BannerView::Create(engine::Settings::Get().adBannerUnitId, engine::AdSize{320, 50},
                                          engine::AdPosition::Bottom);
  bannerView->LoadAd(Request());
}

void Mx_ADManager::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView.Reset();
}

void Mx_ADManager::ShowInterstitial() {
  // Readiness is tested before the ad switch, so the log line means a missing ad and never a
  // switched-off one.
  if (!interstitial || !interstitial->IsLoaded()) {
    Log::Info("Interstitial is not ready yet");
    return;
  }
  // False until the first record arrives, so nothing shows before then. The loaded interstitial is
  // kept for a later call.
  if (!mg.isShowAd) return;
  interstitial->Show();
  ++interstitialsShown;
}

void Mx_ADManager::ShowRewardBasedVideo() {
  // Refreshes the record with every call. An answer that comes later does not affect the check
  // below, which then still uses the previous record; a changed ad switch counts from the next
  // call.
  GetRecoard();
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded() && mg.isShowAd) {
    rewardBasedVideo->Show();
    ++videosShown;
  }
}

// --- the configuration record

void Mx_ADManager::GetRecoard() {
  // Counts attempts, including those that fail for want of a fetch function.
  ++recordFetches;
  if (!fetchRecord) {
    RecordFailed("no backend client");
    return;
  }
  fetchRecord(engine::Handle<Mx_ADManager>(*this));
}

void Mx_ADManager::ApplyRecord(const Table& record) {
  // Stored first, because ShowUpdate reads its fields from mg.
  mg = record;
  Log::Info(mg.UpdateIsShow ? "True" : "False");
  // The first record of the process decides the dialog; later ones leave it to the player.
  if (!isf) {
    ShowUpdate();
    isf = true;
  }
  // May safely follow the dialog: its store button reads packageName when pressed, not when the
  // dialog is set up. An empty id turns the store jump off.
  packageName = mg.UpdateGpID;
  // A record without the key has been logged by its reader; the odds stay as they were.
  if (mg.number) randomNumber = *mg.number;
}

Mx_ADManager::RecordFetch Mx_ADManager::FromBackend(engine::Handle<engine::BackendClient> client) {
  return [client](engine::Handle<Mx_ADManager> manager) {
    // The client is looked up on each fetch, not when the function is made, so a client that has
    // since gone is reported as a failure.
    engine::BackendClient* c = client.Get();
    if (!c) {
      if (manager) manager->RecordFailed("no backend client");
      return;
    }
    c->FetchRecord<Table>(TABLE_NAME, kRecordId, [manager](const Table& record, const engine::BackendError* error) {
      // Looked up again when the answer arrives; an answer for a destroyed manager is dropped.
      Mx_ADManager* m = manager.Get();
      if (!m) return;
      // A null error means success; the record is used only then.
      if (error) m->RecordFailed(error->message);
      else m->ApplyRecord(record);
    });
  };
}

// The text says that the query failed and gives the reason.
void Mx_ADManager::RecordFailed(const std::string& message) { Log::Info("查询失败, 失败原因为： " + message); }

// --- the update dialog

void Mx_ADManager::ShowUpdate() { Decide(mg.UpdateIsShow, mg.UpdateTitle, mg.UpdateIsForced, mg.UpdateImgUrl); }

void Mx_ADManager::OnUpdate() {
  // Shares isf with ApplyRecord, so whichever runs first decides. Called before any record has
  // come, it works from flags that are all false and hides the dialog.
  if (isf) return;
  ShowUpdate();
  isf = true;
}

// Common end of both routes, the configuration record (ShowUpdate) and the dialog record
// (SetTips). It does not look at isf, so showTips can change the dialog even after it has been
// decided.
void Mx_ADManager::Decide(bool show, const std::string& title, bool forced, const std::string& imageUrl) {
  _TipsAD* dialog = tipsad.Get();
  if (!dialog) return;
  if (!show) {
    dialog->gameObject().SetActive(false);
    return;
  }
  dialog->SetTitle(title);
  // The dialog keeps the callback and may outlast this manager, so it gets a handle to test
  // instead of a bare this.
  const engine::Handle<Mx_ADManager> self(*this);
  dialog->JumpToGoogleStore([self] {
    if (self) self->RotateGooglePlay();
  });
  dialog->gameObject().SetActive(true);
  // A forced update hides the close button. It is set both ways each time, so an unforced record
  // brings back a button hidden earlier.
  if (dialog->btn_Close) dialog->btn_Close->gameObject().SetActive(!forced);
  dialog->SetImage(imageUrl);
}

void Mx_ADManager::showTips() {
  engine::BackendClient* client = backendClient.Get();
  if (!client) {
    RecordFailed("no backend client");
    return;
  }
  const engine::Handle<Mx_ADManager> self(*this);
  client->QueryTable<DialogInfo>(TABLE_NAME, engine::BackendQuery{}.Include(kDialogRecordId),
                                 [self](const std::vector<DialogInfo>& records, const engine::BackendError* error) {
                                   Mx_ADManager* m = self.Get();
                                   if (!m) return;
                                   if (error) {
                                     m->RecordFailed(error->message);
                                     return;
                                   }
                                   // An empty answer carries no error, yet front() on an empty
                                   // vector is undefined, so it is treated as a failure here.
                                   if (records.empty()) {
                                     m->RecordFailed("no record");
                                     return;
                                   }
                                   const DialogInfo& d = records.front();
                                   Log::Info(d.objectId);
                                   // Makes the store button open the package of this dialog; the
                                   // next configuration record overwrites it.
                                   m->packageName = d.gpID;
                                   m->SetTips(d);
                                 });
}

void Mx_ADManager::SetTips(const DialogInfo& d) { Decide(d.isShow, d.infoTitle, d.isForced, d.infoUrl); }

// --- the store jump

void Mx_ADManager::RotateGooglePlay() {
  Log::Info("跳转市场");
  if (packageName.empty()) return;
  // The web page is the fallback, tried only when the store app could not be started.
  if (!RateToOther(packageName, kStorePackage)) JumEx(packageName);
}

bool Mx_ADManager::RateToOther(const std::string& appPkg, const std::string& marketPkg) {
  engine::Intent intent;
  intent.setAction(engine::Intent::ACTION_VIEW);
  intent.setData(engine::Uri::parse(kStoreLink + appPkg));
  // Limits the intent to the given store app, so no other app can pick up the link.
  intent.setPackage(marketPkg);
  // An empty text from startActivity counts as success; anything else sends RotateGooglePlay on to
  // the web page.
  return engine::Activity::currentActivity().startActivity(intent).empty();
}

std::string Mx_ADManager::StorePageUrl(const std::string& appPkg) {
  // The scheme and the path are added here, so storeWebHost must be a bare host name without a
  // trailing slash.
  return "https://" + engine::Settings::Get().storeWebHost + "/store/apps/details?id=" + appPkg;
}

bool Mx_ADManager::JumEx(const std::string& appPkg) {
  engine::Intent intent;
  intent.setAction(engine::Intent::ACTION_VIEW);
  // No package is set, unlike in RateToOther, so whichever app handles web links may open the
  // page.
  intent.setData(engine::Uri::parse(StorePageUrl(appPkg)));
  return engine::Activity::currentActivity().startActivity(intent).empty();
}

// --- ad events

void Mx_ADManager::HandleInterstitialLoaded(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialLoaded event received");
  // A fill ends the run of failures, so the next one waits adRetryFirstSeconds again.
  interstitialRetrySeconds = 0;
}

void Mx_ADManager::HandleInterstitialFailedToLoad(const Ad&, const AdEventArgs& args) {
  Log::Info("HandleInterstitialFailedToLoad event received with message: " + std::string(args.Message));
  // Unlike the wait, this total is not cleared by a successful load.
  ++ti;
  Invoke("RequestInsert", &Mx_ADManager::RequestInsert, NextRetry(interstitialRetrySeconds));
}

void Mx_ADManager::HandleInterstitialFailedToShow(const Ad&, const AdEventArgs& args) {
  Log::Info("HandleInterstitialFailedToShow event received with message: " + std::string(args.Message));
  // Needs no wait, as the load itself had succeeded; should the new load fail, the growing wait
  // applies.
  RequestInsert();
}

void Mx_ADManager::HandleInterstitialOpened(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialOpened event received");
}

void Mx_ADManager::HandleInterstitialClosed(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialClosed event received");
}

void Mx_ADManager::HandleInterstitialLeftApplication(const Ad&, const AdEventArgs&) {
  Log::Info("HandleInterstitialLeftApplication event received");
}

void Mx_ADManager::HandleRewardBasedVideoLoaded(const Ad&, const AdEventArgs&) { videoRetrySeconds = 0; }

void Mx_ADManager::HandleRewardBasedVideoFailedToLoad(const Ad&, const AdEventArgs&) {
  // Backs off like the interstitial but with its own wait, so failures of one format do not slow
  // the other.
  Invoke("RequestRevardAD", &Mx_ADManager::RequestRevardAD, NextRetry(videoRetrySeconds));
}

void Mx_ADManager::HandleRewardBasedVideoFailedToShow(const Ad&, const AdEventArgs&) { RequestRevardAD(); }

void Mx_ADManager::HandleRewardBasedVideoOpened(const Ad&, const AdEventArgs&) {}

void Mx_ADManager::HandleRewardBasedVideoStarted(const Ad&, const AdEventArgs&) {}

// Watching grants nothing in the game.
void Mx_ADManager::HandleRewardBasedVideoRewarded(const Ad&, const AdEventArgs&) {}

// Loads the next video as soon as this one is closed, to have it ready for the next
// ShowRewardBasedVideo.
void Mx_ADManager::HandleRewardBasedVideoClosed(const Ad&, const AdEventArgs&) { RequestRevardAD(); }

void Mx_ADManager::HandleRewardBasedVideoLeftApplication(const Ad&, const AdEventArgs&) {}
