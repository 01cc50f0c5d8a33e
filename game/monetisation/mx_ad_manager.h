// The one component through which the game uses advertising: it keeps an interstitial and the
// process-wide rewarded video loading, shows both when a match ends while the configuration
// record allows ads, can place a banner, and jumps to the game's store page. The configuration
// record (the ad switch, the rating odds, the store's package) comes in through ApplyRecord,
// from whatever answers fetchRecord: the backend client (FromBackend), or a fixed record.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/ads/ad.h"
#include "engine/services/backend_client.h"
#include "game/monetisation/table.h"

class _TipsAD;

class Mx_ADManager : public engine::Component {
 public:
  /// Starts a fetch of the configuration record for `manager`; the answer comes later, through
  /// `manager->ApplyRecord` or `manager->RecordFailed` (the handle may be empty by then).
  using RecordFetch = std::function<void(engine::Handle<Mx_ADManager> manager)>;

  engine::Handle<engine::BannerView> bannerView;
  engine::Handle<engine::InterstitialAd> interstitial;
  engine::Handle<engine::RewardBasedVideoAd> rewardBasedVideo;
  /// The manager created last.
  static engine::Handle<Mx_ADManager> _instance;
  /// Package the store jump opens; the scene's value, then the record's on each fetch.
  std::string packageName;
  /// Odds of the rating prompt: one chance in randomNumber.
  int randomNumber = 0;
  /// True once the update dialog has been decided in this process.
  static bool isf;
  /// Failed interstitial loads since this manager was created.
  int ti = 0;
  /// Seconds the next try of a failed load waits, per format: 0 until a load fails; each
  /// failure in a row doubles it (from adRetryFirstSeconds up to adRetryMaxSeconds), a fill
  /// sets it back to 0.
  float interstitialRetrySeconds = 0;
  float videoRetrySeconds = 0;
  static constexpr const char* TABLE_NAME = "GameBackground";
  /// The configuration record's id in TABLE_NAME.
  static constexpr const char* kRecordId = "NZgVXXXa";
  /// How the record is fetched (the backend client of the scene).
  RecordFetch fetchRecord;
  /// The configuration record received last; until one arrives every flag is false.
  Table mg;
  /// The update dialog the first record decides (none in a scene without one).
  engine::Handle<_TipsAD> tipsad;
  /// For the dialog record's query (showTips).
  engine::Handle<engine::BackendClient> backendClient;

  /// What this manager has shown, for the match's report.
  int interstitialsShown = 0;
  int videosShown = 0;
  int recordFetches = 0;

  void Init();
  void RequestInsert();
  void RequestBanner();
  void DestroyBanner();
  void ShowInterstitial();
  void ShowRewardBasedVideo();

  /// Asks for the configuration record; returns at once.
  void GetRecoard();
  /// The answer to GetRecoard: the record replaces mg, its package id packageName and its
  /// "feedbackProbability" randomNumber; the first answer of the process decides the update
  /// dialog.
  void ApplyRecord(const Table& record);
  /// A fetch of record kRecordId through `client`, answered in a later frame.
  static RecordFetch FromBackend(engine::Handle<engine::BackendClient> client);
  /// A failed fetch: logged; everything stays as it was.
  void RecordFailed(const std::string& message);

  /// Decides the update dialog from mg, if this process has not yet done so.
  void OnUpdate();
  /// The dialog from the dialog record "uQK34449" (related to the table's rows) instead.
  void showTips();

  /// Opens the store page of packageName: the store app where there is one, else its web page.
  void RotateGooglePlay();
  /// Opens `appPkg` in the store app `marketPkg`; false where no store app answers.
  bool RateToOther(const std::string& appPkg, const std::string& marketPkg);
  /// Opens the store's web page for `appPkg` in the browser.
  bool JumEx(const std::string& appPkg);
  /// The store's web page for `appPkg`, on the host the settings name.
  static std::string StorePageUrl(const std::string& appPkg);

  void HandleInterstitialLoaded(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleInterstitialFailedToLoad(const engine::Ad& sender, const engine::AdEventArgs& args);
  /// A loaded interstitial that could not show is spent: logged, and a new one requested.
  void HandleInterstitialFailedToShow(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleInterstitialOpened(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleInterstitialClosed(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleInterstitialLeftApplication(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoLoaded(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoFailedToLoad(const engine::Ad& sender, const engine::AdEventArgs& args);
  /// A video that could not show is loaded again, unlogged as its failed loads are.
  void HandleRewardBasedVideoFailedToShow(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoOpened(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoStarted(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoRewarded(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoClosed(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoLeftApplication(const engine::Ad& sender, const engine::AdEventArgs& args);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static engine::AdRequest Request() { return {}; }
  void RequestRevardAD();
  void ShowUpdate();
  /// Shows or hides the update dialog with a record's fields.
  void Decide(bool show, const std::string& title, bool forced, const std::string& imageUrl);
  void SetTips(const DialogInfo& d);
};
