#include "game/scenes/promo_panel.h"

#include "engine/ui/canvas.h"
#include "game/promotion/menu_ad_page.h"
#include "game/promotion/show_in_game_icon.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/panel_kit.h"

using engine::Color;
using engine::Object;
using engine::TextAnchor;
using namespace panel_kit;

namespace {
constexpr engine::Vector2 kPictureSize{600, 900};
constexpr float kIconSize = 96;
constexpr float kIconMargin = 28;  // room for the pulse

/// The menu is on screen: no match runs and none has ended in this scene.
bool InMenu() { return !Kw_GameManager::isGameStarted && !Kw_GameManager::isGameEnded; }

// The icon and the page belong to the menu: a match's finger may go anywhere on the screen. A
// match started by a key while the page is open closes it.
class PromotionInMenuOnly : public engine::Component {
 public:
  engine::Handle<ShowInGameIcon> icon;
  engine::Handle<MenuAdPage> page;
  void Update() override {
    if (InMenu()) return;
    if (icon && icon->gameObject().activeSelf()) icon->gameObject().SetActive(false);
    if (page && page->gameObject().activeSelf()) page->Close();
  }
};
}  // namespace

PromoPanelRefs BuildPromoPanel(int sortingOrder) {
  PromoPanelRefs refs;
  Object& canvas = engine::CreateObject("Promo Canvas");
  canvas.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  canvas.AddComponent<engine::RectTransform>();

  // The icon first: the page, when it shows, lies over it.
  // In the menu's bottom-left corner, beside the privacy link and under the play button.
  Object& icon = Node("Promo Icon", canvas, {{0, 0}, {kIconMargin, kIconMargin}, {kIconSize, kIconSize}, {0, 0}});
  auto& iconImage = icon.AddComponent<engine::RawImage>();
  iconImage.color = Color::white();
  auto& iconComponent = icon.AddComponent<ShowInGameIcon>();
  const engine::Handle<ShowInGameIcon> iconSelf(iconComponent);
  icon.AddComponent<engine::Button>().onClick.AddListener([iconSelf] {
    if (iconSelf) iconSelf->OnButtonClick();
  });
  refs.icon = &iconComponent;
  auto& inMenuOnly = canvas.AddComponent<PromotionInMenuOnly>();
  inMenuOnly.icon = iconSelf;

  Object& root = FullScreen("Promo Page", canvas);
  auto& backdrop = FullScreen("Backdrop", root).AddComponent<engine::Image>();
  backdrop.color = look::kShade;  // takes every touch: the menu under the page is out of reach
  Object& block = Node("Promo", root, {kCentre, {}, {kPictureSize.x + 40, kPictureSize.y + 190}});
  Label("Heading", block, {kTop, {0, -6}, {600, 60}, {0.5f, 1}}, "MORE GAMES",
        {44, look::kGold, TextAnchor::MiddleCenter, true, 3});
  Object& card = Node("Card", block, {kCentre, {0, 10}, {kPictureSize.x + 24, kPictureSize.y + 24}});
  auto& cardPlate = card.AddComponent<engine::Image>();
  cardPlate.color = look::kCard;
  cardPlate.cornerRadius = 24;
  Object& picture = Node("Picture", card, {kCentre, {}, kPictureSize});
  auto& image = picture.AddComponent<engine::RawImage>();
  image.color = Color::white();

  auto& page = root.AddComponent<MenuAdPage>();
  const engine::Handle<MenuAdPage> self(page);
  page.MenuAdImg = image;
  page.mayOpen = InMenu;
  inMenuOnly.page = self;
  picture.AddComponent<engine::Button>().onClick.AddListener([self] {
    if (self) self->Openad();
  });
  engine::Button& close = TextButton("Close", block, {kBottom, {0, 0}, {300, 84}}, look::kRestart, "CLOSE", 44, [self] {
    if (self) self->Close();
  });
  page.CloseBtn = close;
  refs.page = &page;
  return refs;
}
