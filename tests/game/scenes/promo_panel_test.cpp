// The promotion canvas: the page starts hidden, the icon shows a ready icon in the menu and
// leaves when a match starts; with no icons ready it hides itself.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/menu_ad_page.h"
#include "game/promotion/show_in_game_icon.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/promo_panel.h"
#include "support/test_world.h"

namespace {

class PromoPanel : public TestWorld {
 protected:
  /// A boot manager whose icons are ready (or not).
  void Manager(bool iconsReady) {
    AdManager& m = engine::CreateObject("Boot").AddComponent<AdManager>();
    m.serviceGameID = "12345";
    if (!iconsReady) return;
    m.Iconlist = {engine::Texture::Solid(2, 2, 0xff0000ff)};
    m.IconLinkList = {"http://127.0.0.1:1/i.png"};
    m.IconToList = {"https://store/i"};
    m.IconLoaded = true;
  }
};

TEST_F(PromoPanel, TheIconShowsInTheMenuAndLeavesWithTheMatch) {
  Manager(true);
  const PromoPanelRefs refs = BuildPromoPanel();
  ASSERT_TRUE(refs.page && refs.icon);
  EXPECT_FALSE(refs.page->gameObject().activeSelf());
  EXPECT_TRUE(refs.icon->gameObject().activeSelf());
  EXPECT_EQ(refs.icon->loadedlink, "https://store/i");
  Step(3);
  EXPECT_TRUE(refs.icon->gameObject().activeSelf());
  Kw_GameManager::isGameStarted = true;
  Step();
  EXPECT_FALSE(refs.icon->gameObject().activeSelf());
  Kw_GameManager::isGameStarted = false;
}

TEST_F(PromoPanel, ThePageOpensOverTheMenuOnlyAndOnceAVisit) {
  Manager(true);
  AdManager& m = *AdManager::instance;
  m.MgImgList = {engine::Texture::Solid(2, 2, 0x00ff00ff)};
  m.MgImgLinkList = {"http://127.0.0.1:1/p.png"};
  m.MgLinkToList = {"https://store/p"};
  const auto open = [](const PromoPanelRefs& r) { return r.page->gameObject().activeSelf(); };
  {
    // Due while a match runs: it stays shut, during the match and after it.
    const PromoPanelRefs refs = BuildPromoPanel();
    Kw_GameManager::isGameStarted = true;
    m.showBiGPromot();
    StepSeconds(MenuAdPage::kShowDelay + 1);
    EXPECT_FALSE(open(refs));
    Kw_GameManager::isGameStarted = false;
    Kw_GameManager::isGameEnded = true;
    StepSeconds(MenuAdPage::kShowDelay + 1);
    EXPECT_FALSE(open(refs));
    Kw_GameManager::isGameEnded = false;
    engine::Destroy(refs.page->transform().parent()->gameObject());
    Step();
  }
  {
    // The next menu's page opens over it, once; a match started by a key closes it.
    const PromoPanelRefs refs = BuildPromoPanel();
    m.showBiGPromot();
    StepSeconds(MenuAdPage::kShowDelay + 0.2f);
    ASSERT_TRUE(open(refs));
    EXPECT_EQ(refs.page->url, "https://store/p");
    refs.page->Close();
    m.showadPromo();
    StepSeconds(1);
    EXPECT_FALSE(open(refs));
    refs.page->gameObject().SetActive(true);
    Kw_GameManager::isGameStarted = true;
    Step();
    EXPECT_FALSE(open(refs));
    Kw_GameManager::isGameStarted = false;
  }
}

TEST_F(PromoPanel, WithNoIconsReadyTheIconHidesItself) {
  Manager(false);
  const PromoPanelRefs refs = BuildPromoPanel();
  EXPECT_FALSE(refs.icon->gameObject().activeSelf());
}

}  // namespace
