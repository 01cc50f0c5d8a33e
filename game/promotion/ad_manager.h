// The boot manager of the first scene: the one instance of the process, kept across scene
// loads. It starts the second ads service, picks the promotion feed of its channel, loads the
// next scene after the boot wait, and keeps the promotion lists the feed reader fills and the
// page and icon read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/texture.h"

/// The publisher's channels; each one reads its own feed (the settings' addresses, in order).
enum class ChannelName : std::int32_t { Main = 0, Second = 1, Third = 2, Fourth = 3, Fifth = 4 };

class AdManager : public engine::Component {
 public:
  std::string NextSceneToload;
  float timetoload = 0;
  std::string AllCommonUrl;
  bool IsMenuAdOpened = false;
  bool IsPortrait = true;
  bool IsMenuLoaded = false;
  std::vector<engine::TextureRef> MgImgList;
  std::vector<std::string> MgImgLinkList;
  std::vector<std::string> MgLinkToList;
  std::vector<engine::TextureRef> Iconlist;
  std::vector<std::string> IconLinkList;
  std::vector<std::string> IconToList;
  std::vector<engine::TextureRef> LandList;
  std::vector<std::string> LandLinkList;
  std::vector<std::string> LandToList;
  static engine::Handle<AdManager> instance;
  bool IconLoaded = false;
  ChannelName channelName = ChannelName::Main;
  std::string serviceGameID;
  std::string bannerAdId, interstitialAdId, rewardVideoAdId;
  bool isDebug = false;
  bool isOnTop = false;
  int adscount = 0;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnGUI() override;

  /// How far the boot wait has come, from 0 to 1 (1 once the next scene is on its way).
  float BootProgress() const;
  /// Whether the device reaches the internet (mobile data or a local network).
  bool isWifi_OR_Data_Availble() const;
  engine::Routine OpenMenuScene(float waitTime, bool IsFromXml);
  /// Show the promotion page again: its portrait routine, or its quick one.
  void showBiGPromot();
  void showadPromo();
  void ShowAd(const std::string& zone = "");
  static void AdCallbackhandler(int result);
  engine::Routine WaitForAd();
  void onInterstitialEvent();
  void onInterstitialCloseEvent();
  void onBannerEvent(const std::string& eventName, const std::string& message);
  void onadclosed();

  /// The labels of the debug panel's buttons, in drawing order.
  static const char* const kDebugButtons[6];

 private:
  engine::Routine BootWait();
  /// Whether Awake made this the process's instance (a second one destroys itself).
  bool kept_ = false;
  float bootWait_ = -1;      // the wait BootWait chose; -1 before it started
  float bootStartedAt_ = 0;  // scene time it started at
  bool bootDone_ = false;
};
