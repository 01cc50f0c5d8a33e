// The ads service's network, a stand-in for a real ad network: every load is answered after a
// delay, filled or failed by a seeded draw at the configured fill rate; a shown ad goes to the
// presenter (the game's full-screen ad panel), one at a time, until the player closes it, or
// fails to show at the configured rate.
// Everything runs on the main thread: calls only queue work, and the AdsModule's poll at the
// start of each frame delivers the answers and events. With nothing under way the poll does
// nothing and allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/ads/ad.h"

namespace engine {

struct AdNetworkDef {
  /// Share of loads that get an ad, 0 to 1.
  double fillRate = 0.9;
  /// Seconds from a load to its answer.
  double loadDelaySeconds = 1.5;
  std::string failureMessage = "No fill";
  /// Share of shows of a loaded ad that fail instead of coming on screen, 0 to 1.
  double showFailRate = 0;
  std::string showFailureMessage = "The ad could not be shown";
  /// Seconds a shown ad counts down before it may be closed.
  double countdownSeconds = 3;
  /// What a rewarded video grants when watched to its end.
  std::string rewardType = "coins";
  double rewardAmount = 10;
  std::uint64_t seed = 1;
};

/// Shows what the network puts on screen. The game's ad panel implements it.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  /// Puts a full-screen ad on screen; the player may close it after `countdownSeconds`.
  virtual void PresentAd(const Ad& ad, double countdownSeconds) = 0;
  virtual void ShowBanner(const BannerView& banner) = 0;
  virtual void HideBanner() = 0;
};

class AdNetwork {
 public:
  /// The current engine's network (each engine holds one; build no other).
  static AdNetwork& Get();
  AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  /// Starts afresh with `def`: every ad is gone (the rewarded video is a new object with no
  /// subscribers), nothing is under way, the counts are 0, the service is not initialised.
  void Reset(const AdNetworkDef& def);
  const AdNetworkDef& def() const { return def_; }
  /// Changes the share of loads that get an ad from the next answer on (as a network's fill varies).
  void SetFillRate(double rate) { def_.fillRate = rate; }

  /// Delivers what is due after `seconds` more of real time: load answers, then events.
  void Poll(double seconds);

  /// The presenter, or null; one set while an ad is on screen gets that ad at once.
  void SetPresenter(AdPresenter* presenter);
  AdPresenter* presenter() const { return presenter_; }

  /// The full-screen ad on screen, or null.
  const Ad* shownAd() const;
  /// The player closed the ad on screen: a rewarded video is rewarded, then closed. False when
  /// nothing is on screen.
  bool CloseShownAd();
  /// The player followed the ad on screen out of the app.
  bool LeaveFromShownAd();
  /// Full-screen ads on screen or waiting for their turn.
  int queuedShows() const { return static_cast<int>(showQueue_.size()); }
  /// The banner on screen, or null.
  const BannerView* shownBanner() const;

  bool initialized() const { return initialized_; }
  const std::string& applicationId() const { return applicationId_; }
  /// Counts since Reset.
  struct Counts {
    int loads = 0;
    int fills = 0;
    int failures = 0;
    int showFailures = 0;
    int interstitialsShown = 0;
    int videosShown = 0;
    int bannersShown = 0;
  };
  const Counts& counts() const { return counts_; }
  /// Loads not yet answered and events not yet delivered.
  int pendingCount() const { return static_cast<int>(loads_.size() + events_.size()); }

 private:
  friend class Ad;
  friend class InterstitialAd;
  friend class RewardBasedVideoAd;
  friend class BannerView;
  friend class MobileAds;

  enum class Kind { Loaded, FailedToLoad, FailedToShow, Opening, Started, Rewarded, Closed, LeftApplication };
  struct PendingLoad {
    Handle<Ad> ad;
    double due;
  };
  struct PendingEvent {
    Handle<Ad> ad;
    Kind kind;
    std::string_view message;  // a failed load's; points at a constant or at def_
  };

  void Load(Ad& ad);
  void Show(Ad& ad);
  void Destroy(Ad& ad);
  void Queue(Ad& ad, Kind kind, std::string_view message = {}) { events_.push_back({Handle<Ad>(ad), kind, message}); }
  void Deliver(const PendingEvent& e);
  void PresentFront();
  /// The network's own uniform draw in [0, 1).
  double Draw();
  Ad* Own(std::unique_ptr<Ad> ad);
  void Collect();

  AdNetworkDef def_;
  std::uint64_t random_ = 1;
  double clock_ = 0;
  bool initialized_ = false;
  bool pauseOnBackground_ = false;  // set once by the game; Reset leaves it
  std::string applicationId_;
  std::vector<std::unique_ptr<Ad>> ads_;
  RewardBasedVideoAd* video_ = nullptr;
  std::vector<PendingLoad> loads_, dueLoads_;
  std::vector<PendingEvent> events_, delivering_;
  std::vector<Handle<Ad>> showQueue_;  // the front is on screen once presented
  bool frontPresented_ = false;
  Handle<BannerView> banner_;
  bool bannerShown_ = false;
  AdPresenter* presenter_ = nullptr;
  bool collect_ = false;
  Counts counts_;
};

/// Polls the ad network at the start of every frame, with the frame's real duration.
class AdsModule : public EngineModule {
 public:
  void OnBeginFrame() override;
};

}  // namespace engine
