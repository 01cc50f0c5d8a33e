// What the ads service puts on screen, in the game's window: a full-screen ad panel (an ad
// card, a countdown, then a close button that the player taps) and a 320x50 banner strip at
// the bottom centre. It is the service's presenter while it lives; it draws on a canvas of its
// own above every screen of the game, and takes every touch while an ad is shown.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/services/ads/ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class AdPanel : public engine::Component, public engine::AdPresenter {
 public:
  engine::Handle<engine::Object> panel;
  engine::Handle<engine::Text> heading;
  engine::Handle<engine::Text> unitLine;
  engine::Handle<engine::Text> countdownText;
  engine::Handle<engine::Button> closeButton;
  /// The video's progress bar (full width at the end of the countdown).
  engine::Handle<engine::Object> progressTrack;
  engine::Handle<engine::Image> progressFill;
  engine::Handle<engine::Object> banner;
  engine::Handle<engine::Text> bannerText;

  void PresentAd(const engine::Ad& ad, double countdownSeconds) override;
  void ShowBanner(const engine::BannerView& banner) override;
  void HideBanner() override;

  /// The close button: the ad goes, the next one (if any) comes at the service's next poll.
  void Close();
  /// The ad card: the player follows the ad.
  void Follow();
  /// Counts the shown ad down by `seconds`; the close button shows at zero.
  void Tick(float seconds);
  /// Whether the player may close the ad now.
  bool closable() const { return showing_ && remaining_ <= 0; }
  bool showing() const { return showing_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ShowCountdown();
  bool showing_ = false;
  double countdown_ = 0;
  double remaining_ = 0;
  int shownSecond_ = -1;
  float trackWidth_ = 0;
};

/// Builds the ad panel and the banner strip, hidden, on a canvas of their own at `sortingOrder`.
AdPanel& BuildAdPanel(int sortingOrder = 30);
