// The ad formats of the ads service: a full-screen interstitial, the process-wide rewarded
// video and a banner. Loading, showing and every event go through the ad network
// (ad_network.h); events arrive from its poll during a frame, never inside the call that
// caused them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/services/ads/ad_event.h"

namespace engine {

enum class AdFormat { Interstitial, RewardedVideo, Banner };

/// What an ad load asks for. The default asks for nothing in particular: no test devices,
/// keywords, extras or targeting.
struct AdRequest {
  enum class Gender { Unknown, Male, Female };
  struct Date {
    int year = 0, month = 0, day = 0;
  };
  bool testDevice = false;
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  Gender gender = Gender::Unknown;
  Date birthday;
  /// Empty: not said either way.
  std::optional<bool> tagForChildDirectedTreatment;
  std::vector<std::pair<std::string, std::string>> extras;
};

/// A banner's size in the service's units (reference pixels of the screen's canvas).
struct AdSize {
  int width = 320;
  int height = 50;
  /// The screen's full width, 50 high.
  static constexpr AdSize SmartBanner() { return {kFullWidth, 50}; }
  static constexpr int kFullWidth = -1;
};
enum class AdPosition { Bottom, Top };

class Ad : public Trackable {
 public:
  enum class State { Idle, Loading, Loaded, Showing };

  AdFormat format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  State state() const { return state_; }
  bool IsLoaded() const { return state_ == State::Loaded; }
  /// Destroyed ads answer nothing; they go at the network's next poll.
  bool destroyed() const { return destroyed_; }

  AdEvent OnAdLoaded;
  AdEvent OnAdFailedToLoad;  // Message: why
  /// A loaded ad asked to show could not come on screen; it is spent and must be loaded again.
  AdEvent OnAdFailedToShow;  // Message: why
  AdEvent OnAdOpening;
  AdEvent OnAdClosed;
  AdEvent OnAdLeavingApplication;

 protected:
  Ad(AdFormat format, std::string unitId) : unitId_(std::move(unitId)), format_(format) {}
  /// Starts a load, answered after the network's delay. A load already under way goes on.
  void StartLoad();
  /// Puts a loaded ad in the network's queue of ads to show.
  void StartShow();

  std::string unitId_;

 private:
  friend class AdNetwork;
  AdFormat format_;
  State state_ = State::Idle;
  bool destroyed_ = false;
};

class InterstitialAd : public Ad {
 public:
  /// A new interstitial for `unitId`, owned by the network until Destroy.
  static Handle<InterstitialAd> Create(const std::string& unitId);
  void LoadAd(const AdRequest&) { StartLoad(); }
  /// Shows it full screen when it is loaded; otherwise nothing happens.
  void Show() { StartShow(); }
  void Destroy();

 private:
  friend class AdNetwork;
  explicit InterstitialAd(std::string unitId) : Ad(AdFormat::Interstitial, std::move(unitId)) {}
};

/// One object for the whole process: it outlives any scene, and each load names its unit.
class RewardBasedVideoAd : public Ad {
 public:
  static RewardBasedVideoAd& Instance();
  void LoadAd(const AdRequest&, const std::string& unitId);
  void Show() { StartShow(); }

  AdEvent OnAdStarted;
  AdEvent OnAdRewarded;  // RewardType, RewardAmount: sent when the video was watched to its end

 private:
  friend class AdNetwork;
  RewardBasedVideoAd() : Ad(AdFormat::RewardedVideo, "") {}
};

/// A strip at the bottom or top centre of the screen, shown as soon as it has loaded.
class BannerView : public Ad {
 public:
  static Handle<BannerView> Create(const std::string& unitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest&) { StartLoad(); }
  void Destroy();
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  friend class AdNetwork;
  BannerView(std::string unitId, AdSize size, AdPosition position)
      : Ad(AdFormat::Banner, std::move(unitId)), size_(size), position_(position) {}
  AdSize size_;
  AdPosition position_;
};

/// The service's start: loads before it fail with a message.
class MobileAds {
 public:
  static void Initialize(const std::string& applicationId);
  /// Whether the app pauses while an ad is shown over it in the background (kept, for the record).
  static void SetiOSAppPauseOnBackground(bool pause);
  static bool iOSAppPauseOnBackground();
};

}  // namespace engine
