/*
 * Puts the ads service's requests on screen and passes the player's answers back to it.
 * BuildAdPanel lays out the canvas and stores the parts in the presenter, which registers itself
 * with the service on Awake. PresentAd then fills in the texts and starts the countdown, a small
 * component on the panel feeds Tick each frame, and at zero the close button takes the countdown's
 * place. Close and Follow report to the service. The presenter sits on the canvas rather than on
 * the panel it hides, and the banner strip is independent of the ad's state.
 */
#include "game/scenes/ad_panel.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/panel_kit.h"

using engine::Color;
using engine::Object;
using engine::TextAnchor;
using namespace panel_kit;

namespace {

/// Runs the countdown; it lives on the panel, so it runs only while an ad is shown.
class AdCountdown : public engine::Component {
 public:
  // A handle, so that a presenter that has gone is skipped in Update.
  engine::Handle<AdPanel> owner;

 protected:
  void Update() override {
    // Unscaled time keeps the countdown independent of the game's time scale.
    if (AdPanel* p = owner.Get()) p->Tick(engine::Time::unscaledDeltaTime());
  }
};

/// Holds the drags that start on the ad's card. A finger that moves away from where it went
/// down is steering or scrolling, not tapping: the event system gives no click to a press that
/// turned into a drag, so only a tap follows the ad.
class CardDrag : public engine::Component, public engine::IDragHandler {
 public:
  void OnDrag(engine::PointerEventData&) override {}
};

// Sets both the track's size and the fill's full width, so a share of 1 covers the track exactly.
constexpr float kTrackWidth = 440;

}  // namespace

void AdPanel::Awake() { engine::AdNetwork::Get().SetPresenter(this); }

void AdPanel::OnDestroy() {
  // Another panel may have registered since; clearing the presenter regardless would cut that one
  // off.
  if (engine::AdNetwork::Get().presenter() == this) engine::AdNetwork::Get().SetPresenter(nullptr);
}

void AdPanel::PresentAd(const engine::Ad& ad, double countdownSeconds) {
  const bool video = ad.format() == engine::AdFormat::RewardedVideo;
  if (heading) heading->text = video ? "REWARDED VIDEO" : "SPONSORED";
  if (unitLine) unitLine->text = ad.unitId();
  if (progressTrack) progressTrack->SetActive(video);
  countdown_ = countdownSeconds;
  remaining_ = countdownSeconds;
  // While the countdown runs the rounded-up second is at least 1, so -1 matches none of them and
  // the first ShowCountdown writes the text.
  shownSecond_ = -1;
  showing_ = true;
  // Runs before the panel is activated, so that it comes up with this ad's countdown and button,
  // not those left by the last ad.
  ShowCountdown();
  if (panel) panel->SetActive(true);
}

void AdPanel::Tick(float seconds) {
  if (!showing_ || remaining_ <= 0) return;
  // The last step may take this a little below zero; ShowCountdown clamps it, and later ticks
  // return early.
  remaining_ -= seconds;
  ShowCountdown();
}

void AdPanel::ShowCountdown() {
  const bool done = remaining_ <= 0;
  if (closeButton) closeButton->gameObject().SetActive(done);
  if (countdownText) {
    countdownText->gameObject().SetActive(!done);
    // Rounds up, so 4.2 s left reads 5 and the text stays at 1 until the time is up. The string is
    // rebuilt when the whole second changes, not every frame.
    const int second = static_cast<int>(std::ceil(remaining_));
    if (!done && second != shownSecond_) {
      shownSecond_ = second;
      countdownText->text = "CLOSE IN " + std::to_string(second);
    }
  }
  if (progressFill) {
    // With 5 s in all and 2 s left the share is 0.6, a fill 264 wide. A countdown of zero counts
    // as complete, which also avoids dividing by it.
    const double share = countdown_ > 0 ? 1.0 - std::max(0.0, remaining_) / countdown_ : 1.0;
    progressFill->gameObject().GetComponent<engine::RectTransform>()->sizeDelta.x =
        static_cast<float>(kTrackWidth * share);
  }
}

void AdPanel::Close() {
  if (!closable()) return;
  // The state is cleared before the service is told: if that call presented another ad, clearing
  // afterwards would hide it.
  showing_ = false;
  if (panel) panel->SetActive(false);
  engine::AdNetwork::Get().CloseShownAd();
}

void AdPanel::Follow() {
  // Leaves the panel and the countdown as they are; the ad still has to be closed.
  if (showing_) engine::AdNetwork::Get().LeaveFromShownAd();
}

void AdPanel::ShowBanner(const engine::BannerView& b) {
  if (bannerText) bannerText->text = "AD  -  " + b.unitId();
  if (banner) {
    auto* rt = banner->GetComponent<engine::RectTransform>();
    const bool top = b.position() == engine::AdPosition::Top;
    const bool full = b.size().width == engine::AdSize::kFullWidth;
    // A full-width banner stretches between anchors 0 and 1, so its width delta is 0; any other is
    // centred at 0.5 with its own width. The pivot takes the same height as the anchors, which
    // keeps the strip inside the screen edge it is attached to.
    rt->SetAnchors({full ? 0.0f : 0.5f, top ? 1.0f : 0.0f}, {full ? 1.0f : 0.5f, top ? 1.0f : 0.0f});
    rt->pivot = {0.5f, top ? 1.0f : 0.0f};
    rt->sizeDelta = {full ? 0.0f : static_cast<float>(b.size().width), static_cast<float>(b.size().height)};
    banner->SetActive(true);
  }
}

void AdPanel::HideBanner() {
  if (banner) banner->SetActive(false);
}

AdPanel& BuildAdPanel(int sortingOrder) {
  Object& canvas = OverlayCanvas("Ad Canvas", sortingOrder);
  auto& presenter = canvas.AddComponent<AdPanel>();
  // The button callbacks hold this handle instead of a reference, and test it before each use.
  const engine::Handle<AdPanel> self(presenter);

  Object& root = FullScreen("AdPanel", canvas);
  presenter.panel = root;
  Shade(root);
  root.AddComponent<AdCountdown>().owner = self;

  Object& block = Node("Ad", root, {kCentre, {}, {640, 660}});
  presenter.heading = Label("Heading", block, {kTop, {0, -6}, {600, 60}, {0.5f, 1}}, "SPONSORED",
                            {44, look::kGold, TextAnchor::MiddleCenter, true, 3});

  // The card: what the advertiser shows; a tap on it follows the ad.
  Object& card = Node("Card", block, {kCentre, {0, 40}, {600, 420}});
  auto& cardPlate = card.AddComponent<engine::Image>();
  cardPlate.color = look::kCard;
  cardPlate.cornerRadius = 34;
  card.AddComponent<engine::Button>().onClick.AddListener([self] {
    if (self) self->Follow();
  });
  card.AddComponent<CardDrag>();
  Plate("Tag", card, {{0, 1}, {24, -24}, {64, 36}, {0, 1}}, look::kGold, 10);
  Label("Tag Text", card, {{0, 1}, {24, -24}, {64, 36}, {0, 1}}, "AD",
        {24, look::kInk, TextAnchor::MiddleCenter, false});
  Plate("Picture", card, {kCentre, {0, 30}, {520, 200}}, Color{0.25f, 0.45f, 0.95f, 1}, 24);
  Label("Picture Text", card, {kCentre, {0, 30}, {500, 120}}, "YOUR AD HERE",
        {64, look::kWhite, TextAnchor::MiddleCenter, true, 4});
  Label("Network", card, {kBottom, {0, 74}, {560, 34}}, "A test ad from the simulated network",
        {24, look::kWhite, TextAnchor::MiddleCenter, false});
  presenter.unitLine =
      Label("Unit", card, {kBottom, {0, 36}, {560, 30}}, "", {24, look::kMuted, TextAnchor::MiddleCenter, false});

  Object& track = Node("Progress", block, {kCentre, {0, -200}, {kTrackWidth, 16}});
  auto& trackPlate = track.AddComponent<engine::Image>();
  trackPlate.color = look::kChip;
  trackPlate.cornerRadius = 8;
  trackPlate.raycastTarget = false;
  presenter.progressTrack = track;
  // Anchored and pivoted at the track's left edge with no width, so ShowCountdown makes it grow to
  // the right by setting the width alone.
  presenter.progressFill = Plate("Fill", track, {{0, 0.5f}, {}, {0, 16}, {0, 0.5f}}, look::kPlay, 8);

  presenter.countdownText = Label("Countdown", block, {kBottom, {0, 56}, {320, 56}}, "",
                                  {36, look::kMuted, TextAnchor::MiddleCenter, true, 2});
  // Shares the countdown text's position; ShowCountdown activates one and deactivates the other.
  presenter.closeButton =
      TextButton("Close", block, {kBottom, {0, 56}, {300, 96}}, look::kRestart, "CLOSE", 48, [self] {
        if (self) self->Close();
      });
  presenter.closeButton->isDefault = true;  // Return closes the ad, over any button under it

  // A child of the canvas, not of the panel, so a banner can show while no full-screen ad does.
  Object& strip = Node("Banner", canvas, {kBottom, {}, {320, 50}, {0.5f, 0}});
  auto& stripPlate = strip.AddComponent<engine::Image>();
  stripPlate.color = look::kCard;
  presenter.banner = strip;
  presenter.bannerText =
      Label("Text", strip, {kCentre, {}, {310, 44}}, "AD", {24, look::kWhite, TextAnchor::MiddleCenter, false});

  root.SetActive(false);
  strip.SetActive(false);
  return presenter;
}
