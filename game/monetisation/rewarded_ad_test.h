// A test bench for the rewarded video: at start it loads one with the ad network's published
// test ids and shows it at once if it is already loaded.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/ads/ad.h"

class RewardedAdTest : public engine::Component {
 public:
  /// The ad network's test ids: loads for them never count as real traffic.
  static constexpr const char* kTestApplicationId = "ca-app-pub-0000000000000000~9999999999";
  static constexpr const char* kTestRewardedVideoUnitId = "ca-app-pub-0000000000000000/9999999999";

  void HandleRewardBasedVideoOpened(const engine::Ad& sender, const engine::AdEventArgs& args);
  void HandleRewardBasedVideoStarted(const engine::Ad& sender, const engine::AdEventArgs& args);

 protected:
  void Start() override;

 private:
  void RequestRewardBasedVideo();
  engine::Handle<engine::RewardBasedVideoAd> rewardBasedVideo;
};
