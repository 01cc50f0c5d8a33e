/*
 * Boots the game from the first scene and stays alive as the holder of the promotion lists. Awake
 * decides whether this object is kept; on one that is not, OnEnable, Start and OnGUI do nothing.
 * Start runs BootWait, which loads the next scene, and BootProgress reads the fields that BootWait
 * sets. The video methods stand apart from this path.
 */
#include "game/promotion/ad_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/services/video_ads.h"
#include "engine/ui/gui.h"
#include "game/promotion/menu_ad_page.h"

using engine::Log;

engine::Handle<AdManager> AdManager::instance;

namespace {
// Awake takes a set instance to mean that a manager exists, so a new engine must begin with none.
engine::StaticReset instanceReset{[] { AdManager::instance = nullptr; }};

// The debug panel's buttons: two columns of three, each 100 x 60 pixels.
constexpr float kButtonWidth = 100, kButtonHeight = 60;
// Entry i places kDebugButtons[i], so the two arrays must keep the same order and length.
constexpr float kButtonCorners[6][2] = {{20, 0}, {20, 80}, {20, 160}, {200, 0}, {200, 80}, {200, 160}};
}  // namespace

const char* const AdManager::kDebugButtons[6] = {"Load Full", "Load Video", "Show Banner",
                                                 "Show Full", "Show Video", "Hide Banner"};

void AdManager::Awake() {
  if (instance) {
    engine::Destroy(gameObject());
    return;
  }
  kept_ = true;
  engine::DontDestroyOnLoad(gameObject());
  instance = *this;
  if (!engine::VideoAds::isInitialized()) engine::VideoAds::Initialize(serviceGameID, true);
}

void AdManager::OnEnable() {
  if (!kept_) return;
  const int channel = static_cast<int>(channelName);
  // A channel outside the feed list leaves AllCommonUrl as it was.
  if (channel >= 0 && channel < engine::Settings::kPromoChannels)
    AllCommonUrl = engine::Settings::Get().promoFeedUrls[channel];
}

void AdManager::Start() {
  if (!kept_) return;
  gameObject().name = "AdManager";
  StartCoroutine(BootWait());
}

engine::Routine AdManager::BootWait() {
  // Without a network the wait is 0 and the next scene is asked for at once.
  const float wait = isWifi_OR_Data_Availble() ? timetoload : 0.0f;
  bootWait_ = wait;
  bootStartedAt_ = engine::Time::time();
  if (wait > 0) co_await engine::WaitForSeconds{wait};
  bootDone_ = true;
  // The scene is built at the end of this frame; this object goes on into it.
  engine::Engine::Current().LoadScene(NextSceneToload);
}

float AdManager::BootProgress() const {
  if (bootDone_) return 1;
  // Covers both the -1 before BootWait starts and a wait of 0, which must not reach the division.
  // With a wait of 4, one second in gives 0.25.
  if (bootWait_ <= 0) return 0;
  const float t = (engine::Time::time() - bootStartedAt_) / bootWait_;
  return t < 0 ? 0 : t > 1 ? 1 : t;
}

bool AdManager::isWifi_OR_Data_Availble() const { return engine::Network::IsAvailable(); }

engine::Routine AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
  co_await engine::WaitForSeconds{waitTime};
  // Tested after the wait: of two calls begun together with 2 and 5 seconds, the first sets
  // IsMenuLoaded and the second leaves without a log.
  if (IsMenuLoaded) co_return;
  Log::Info(std::string("-------- CallToOpenMenuScene IsFromXml=") + (IsFromXml ? "True" : "False"));
  CancelInvoke("OpenMenuScene");
  IsMenuLoaded = true;
}

void AdManager::showBiGPromot() {
  if (MenuAdPage::instance) StartCoroutine(MenuAdPage::instance->LoadImg());
}

void AdManager::showadPromo() {
  if (MenuAdPage::instance) StartCoroutine(MenuAdPage::instance->ShowAdInGamea());
}

void AdManager::ShowAd(const std::string& zone) {
  const std::string z = zone.empty() ? engine::VideoAds::kDefaultZone : zone;
  // While the zone is not ready or a video is already showing, the request is dropped, not queued.
  if (engine::VideoAds::IsReady(z) && !engine::VideoAds::isShowing())
    engine::VideoAds::Show(z, [](engine::VideoAds::ShowResult r) { AdCallbackhandler(static_cast<int>(r)); });
}

void AdManager::AdCallbackhandler(int result) {
  switch (result) {
    case 0: Log::Info("I swear this has never happened to me before"); break;
    case 1: Log::Info("Ad skipped. Son, I am dissapointed in you"); break;
    case 2: Log::Info("Ad Finished. Rewarding player..."); break;
    default: break;
  }
}

engine::Routine AdManager::WaitForAd() {
  // Kept so that a game already slowed returns to its own speed, not to 1.
  const float scale = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  // One frame passes before the first isShowing test, which gives a video just asked for time to
  // come up.
  co_await engine::NextFrame{};
  while (engine::VideoAds::isShowing()) co_await engine::NextFrame{};
  engine::Time::SetTimeScale(scale);
}

void AdManager::onInterstitialEvent() { Log::Info("OnAdLoaded event received."); }
void AdManager::onInterstitialCloseEvent() { Log::Info("OnAdLoaded event received."); }
void AdManager::onBannerEvent(const std::string&, const std::string&) {}
void AdManager::onadclosed() {}

void AdManager::OnGUI() {
  if (!kept_ || !isDebug) return;
  // The buttons are for looking at; a press does nothing.
  for (int i = 0; i < 6; ++i)
    engine::GUI::Button(engine::Rect{kButtonCorners[i][0], kButtonCorners[i][1], kButtonWidth, kButtonHeight},
                        kDebugButtons[i]);
}
