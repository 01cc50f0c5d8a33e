// The ad panel as the player meets it: a shown ad covers the game, counts down, then offers a
// close button (a tap or Return); the video after it shows its progress; the banner is a
// 320x50 strip at the bottom centre.
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/scenes/ad_panel.h"
#include "support/ads_scene.h"

using engine::AdNetwork;

namespace {

class AdPanelTest : public AdsScene {
 protected:
  AdPanelTest() {
    engine::Screen::SetResolution(720, 1280);
    engine.AddModule(events);
  }
  void Build(engine::Object&) override { panel = BuildAdPanel(); }
  void TapAt(const engine::Component& c) {
    const engine::Vector3 p = c.transform().position();
    engine::Input::TouchDown(0, {p.x, p.y});
    Step();
    engine::Input::TouchUp(0, {p.x, p.y});
    Step();
  }
  void ShowBoth() {
    Load();
    Settle();
    Answer(true);
    manager().ShowInterstitial();
    manager().ShowRewardBasedVideo();
    Step(2);
  }
  engine::UIEventSystem events;
  engine::Handle<AdPanel> panel;
};

TEST_F(AdPanelTest, AShownAdCountsDownThenThePlayerClosesItAndTheVideoFollows) {
  engine::ScopedLogCapture log;
  ShowBoth();
  ASSERT_TRUE(panel->panel->activeSelf());
  EXPECT_EQ(panel->heading->text, "SPONSORED");
  EXPECT_EQ(panel->unitLine->text, manager().interstitial->unitId());
  EXPECT_EQ(panel->countdownText->text, "CLOSE IN 1");
  EXPECT_FALSE(panel->closeButton->gameObject().activeSelf()) << "no way out during the countdown";
  EXPECT_FALSE(panel->progressTrack->activeSelf()) << "an interstitial has no progress bar";
  // A tap where the close button will be does nothing yet (it lands on the backdrop).
  TapAt(*panel->closeButton);
  EXPECT_EQ(AdNetwork::Get().shownAd(), manager().interstitial.Get());

  StepSeconds(1.1f);
  ASSERT_TRUE(panel->closable());
  EXPECT_TRUE(panel->closeButton->gameObject().activeSelf());
  EXPECT_FALSE(panel->countdownText->gameObject().activeSelf());
  TapAt(*panel->closeButton);
  Step();
  EXPECT_EQ(log.Count("HandleInterstitialClosed event received"), 1);

  // The video, asked for in the same frame, comes next, with its progress bar.
  ASSERT_EQ(AdNetwork::Get().shownAd(), &engine::RewardBasedVideoAd::Instance());
  EXPECT_TRUE(panel->panel->activeSelf());
  EXPECT_EQ(panel->heading->text, "REWARDED VIDEO");
  EXPECT_TRUE(panel->progressTrack->activeSelf());
  StepSeconds(0.5f);
  const float half = panel->progressFill->gameObject().GetComponent<engine::RectTransform>()->sizeDelta.x;
  EXPECT_GT(half, 100.0f);
  EXPECT_LT(half, 340.0f);
  StepSeconds(0.7f);
  // Return closes it, as the dialog's default button.
  engine::Input::PressKey(engine::KeyCode::Return);
  Step();
  engine::Input::ReleaseKey(engine::KeyCode::Return);
  Step(2);
  EXPECT_EQ(AdNetwork::Get().shownAd(), nullptr);
  EXPECT_FALSE(panel->panel->activeSelf());
  EXPECT_EQ(AdNetwork::Get().counts().videosShown, 1);
}

TEST_F(AdPanelTest, OnlyATapOnTheCardFollowsTheAdNeverADragThatStartsOnIt) {
  engine::ScopedLogCapture log;
  ShowBoth();
  engine::Object* card = nullptr;
  for (engine::Transform* t : panel->panel->transform().children())
    for (engine::Transform* u : t->children())
      if (u->gameObject().name == "Card") card = &u->gameObject();
  ASSERT_NE(card, nullptr);
  const engine::Vector3 middle = card->transform().position();
  // A steering drag across the card and back, lifted where it began.
  const engine::Vector2 from{middle.x, middle.y};
  engine::Input::TouchDown(0, from);
  Step();
  for (const float dx : {20.0f, 80.0f, 20.0f, 0.0f}) {
    engine::Input::TouchMove(0, from + engine::Vector2{dx, 0});
    Step();
  }
  engine::Input::TouchUp(0, from);
  Step(2);
  EXPECT_EQ(log.Count("HandleInterstitialLeftApplication event received"), 0) << "a drag is no click";

  TapAt(*card->GetComponent<engine::RectTransform>());
  Step();
  EXPECT_EQ(log.Count("HandleInterstitialLeftApplication event received"), 1);
  EXPECT_EQ(AdNetwork::Get().shownAd(), manager().interstitial.Get()) << "the ad stays until closed";
}

TEST_F(AdPanelTest, TheBannerIsAStripAtTheBottomCentre) {
  Load();
  manager().RequestBanner();
  Settle();
  ASSERT_TRUE(panel->banner->activeSelf());
  const auto* rt = panel->banner->GetComponent<engine::RectTransform>();
  EXPECT_EQ(rt->sizeDelta.x, 320);
  EXPECT_EQ(rt->sizeDelta.y, 50);
  EXPECT_EQ(rt->anchorMin.x, 0.5f);
  EXPECT_EQ(rt->anchorMin.y, 0.0f);
  EXPECT_EQ(rt->pivot.y, 0.0f);
  EXPECT_NE(panel->bannerText->text.find(manager().bannerView->unitId()), std::string::npos);
  manager().DestroyBanner();
  EXPECT_FALSE(panel->banner->activeSelf());
}

}  // namespace
