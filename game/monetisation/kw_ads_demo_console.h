// An on-screen console for trying every ad format: buttons that request, show and destroy a
// banner, an interstitial and the rewarded video, and show an ad of the second ads service; a
// smoothed frame-rate label and an output line; every ad event is logged. It shows what is loaded whatever the remote
// ad switch says.
#pragma once

#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/ads/ad.h"
#include "engine/ui/rect.h"

class Kw_AdsDemoConsole : public engine::Component {
 public:
  /// One button of the console: its place as shares of the screen and its caption.
  struct ButtonSpot {
    float x, y;
    const char* caption;
  };
  static constexpr float kButtonWidth = 0.35f, kButtonHeight = 0.15f;
  static constexpr ButtonSpot kButtons[] = {
      {0.1f, 0.05f, "Request\nBanner"},        {0.1f, 0.225f, "Destroy\nBanner"},
      {0.1f, 0.4f, "Request\nInterstitial"},   {0.1f, 0.575f, "Show\nInterstitial"},
      {0.1f, 0.75f, "Destroy\nInterstitial"},  {0.55f, 0.05f, "Request\nRewarded Video"},
      {0.55f, 0.225f, "Show\nRewarded Video"}, {0.55f, 0.4f, "Show\nService Video"},
  };
  /// The button's rectangle on a W x H screen.
  static engine::Rect ButtonRect(const ButtonSpot& b, float w, float h) {
    return {w * b.x, h * b.y, w * kButtonWidth, h * kButtonHeight};
  }
  static engine::Rect OutputRect(float w, float h) { return {w * 0.55f, h * 0.925f, w * 0.35f, h * 0.05f}; }
  /// "{0:0.} fps" filled with 1 / deltaTime: a whole number, no decimal point.
  static std::string FpsText(float deltaTime);

  static void OutputMessage(std::string message) { outputMessage = std::move(message); }
  static const std::string& outputText() { return outputMessage; }
  float smoothedDeltaTime() const { return deltaTime; }
  engine::BannerView* banner() const { return bannerView.Get(); }
  engine::InterstitialAd* interstitialAd() const { return interstitial.Get(); }

  void RequestBanner();
  void DestroyBanner();
  void RequestInterstitial();
  void DestroyInterstitial();
  void ShowInterstitial();
  void RequestRewardBasedVideo();
  void ShowRewardBasedVideo();
  /// An ad of the second ads service, through the boot manager when there is one; a console
  /// opened on its own starts the service first, as the boot manager would. The result is
  /// logged as the boot manager logs it.
  void ShowServiceVideo();
  static engine::AdRequest CreateAdRequest();

  void HandleAdLoaded(const engine::Ad&, const engine::AdEventArgs&);
  void HandleAdFailedToLoad(const engine::Ad&, const engine::AdEventArgs& args);
  void HandleAdOpened(const engine::Ad&, const engine::AdEventArgs&);
  void HandleAdClosed(const engine::Ad&, const engine::AdEventArgs&);
  void HandleAdLeftApplication(const engine::Ad&, const engine::AdEventArgs&);
  void HandleInterstitialLoaded(const engine::Ad&, const engine::AdEventArgs&);
  void HandleInterstitialFailedToLoad(const engine::Ad&, const engine::AdEventArgs& args);
  void HandleInterstitialFailedToShow(const engine::Ad&, const engine::AdEventArgs& args);
  void HandleInterstitialOpened(const engine::Ad&, const engine::AdEventArgs&);
  void HandleInterstitialClosed(const engine::Ad&, const engine::AdEventArgs&);
  void HandleInterstitialLeftApplication(const engine::Ad&, const engine::AdEventArgs&);
  void HandleRewardBasedVideoLoaded(const engine::Ad&, const engine::AdEventArgs&);
  void HandleRewardBasedVideoFailedToLoad(const engine::Ad&, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoFailedToShow(const engine::Ad&, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoOpened(const engine::Ad&, const engine::AdEventArgs&);
  void HandleRewardBasedVideoStarted(const engine::Ad&, const engine::AdEventArgs&);
  void HandleRewardBasedVideoClosed(const engine::Ad&, const engine::AdEventArgs&);
  void HandleRewardBasedVideoRewarded(const engine::Ad&, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoLeftApplication(const engine::Ad&, const engine::AdEventArgs&);

 protected:
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::BannerView> bannerView;
  engine::Handle<engine::InterstitialAd> interstitial;
  engine::Handle<engine::RewardBasedVideoAd> rewardBasedVideo;
  float deltaTime = 0;
  static std::string outputMessage;
};
