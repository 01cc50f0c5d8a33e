/*
 * Loads a test video on the process-wide rewarded ad and logs its opening and start. Start
 * subscribes before it requests, so no event is missed.
 */
#include "game/monetisation/rewarded_ad_test.h"

#include "engine/core/log.h"

void RewardedAdTest::Start() {
  engine::MobileAds::Initialize(kTestApplicationId);
  rewardBasedVideo = engine::RewardBasedVideoAd::Instance();
  rewardBasedVideo->OnAdOpening.Subscribe(*this, &RewardedAdTest::HandleRewardBasedVideoOpened);
  rewardBasedVideo->OnAdStarted.Subscribe(*this, &RewardedAdTest::HandleRewardBasedVideoStarted);
  RequestRewardBasedVideo();
  // Tested once, straight after the request: a video that finishes loading later is not shown by
  // this component.
  if (rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
}

void RewardedAdTest::RequestRewardBasedVideo() {
  rewardBasedVideo->LoadAd(engine::AdRequest{}, kTestRewardedVideoUnitId);
}

void RewardedAdTest::HandleRewardBasedVideoOpened(const engine::Ad&, const engine::AdEventArgs&) {
  engine::Log::Info("广告已经打开了");
}

void RewardedAdTest::HandleRewardBasedVideoStarted(const engine::Ad&, const engine::AdEventArgs&) {
  engine::Log::Info("广告开始播放");
}
