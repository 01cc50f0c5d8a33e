/*
 * Shows the promotion page from the pictures and links that AdManager holds. Awake hides the page;
 * XMLReader then starts a show routine when a section finishes, or Awake starts it when that
 * happened before the page existed. Every show routine goes through ShowAfter, which fills in the
 * picture and url first and reveals the page after the delay.
 */
#include "game/promotion/menu_ad_page.h"

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/static_reset.h"
#include "engine/platform/application.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/xml_reader.h"

engine::Handle<MenuAdPage> MenuAdPage::instance;

namespace {
engine::StaticReset instanceReset{[] { MenuAdPage::instance = nullptr; }};
}  // namespace

void MenuAdPage::Awake() {
  instance = *this;
  gameObject().SetActive(false);
  // A page built after its section was ready (the feed came during the boot) shows itself as
  // it would have then.
  AdManager* manager = AdManager::instance.Get();
  XMLReader* reader = manager ? manager->GetComponent<XMLReader>() : nullptr;
  if (!reader) return;
  if (reader->portraitReady()) {
    manager->StartCoroutine(LoadImg());
    portraitloaded = true;
  } else if (reader->landscapeReady()) {
    manager->StartCoroutine(Loadland());
    LandscapeLoaded = true;
  }
}

// Drawing among the kept indexes gives empty slots no share. With pictures in slots 0 and 2 of
// three and three links, shown is {0, 2}; the draw is 0 or 1, so the result is entry 0 or 2.
int MenuAdPage::PickEntry(const std::vector<engine::TextureRef>& sprites, const std::vector<std::string>& links) {
  std::vector<int> shown;
  for (std::size_t i = 0; i < sprites.size() && i < links.size(); ++i)
    if (sprites[i]) shown.push_back(static_cast<int>(i));
  if (shown.empty()) return -1;
  return shown[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(shown.size())))];
}

engine::Routine MenuAdPage::ShowAfter(bool portrait, float delay) {
  // The routine runs on the boot manager's object, which outlives this page's scene.
  const engine::Handle<MenuAdPage> self(this);
  const engine::Handle<AdManager> manager = AdManager::instance;
  if (!manager) co_return;
  const auto& sprites = portrait ? manager->MgImgList : manager->LandList;
  const auto& links = portrait ? manager->MgLinkToList : manager->LandToList;
  const int r = PickEntry(sprites, links);
  if (r < 0) co_return;
  // Picture and link are taken from one index before the wait, so a later removal from the
  // manager's lists cannot pair this picture with another entry's link.
  if (MenuAdImg) MenuAdImg->texture = sprites[static_cast<std::size_t>(r)];
  url = links[static_cast<std::size_t>(r)];
  co_await engine::WaitForSeconds{delay};
  if (self) gameObject().SetActive(true);
}

engine::Routine MenuAdPage::LoadImg() { return ShowAfter(true, kShowDelay); }
engine::Routine MenuAdPage::Loadland() { return ShowAfter(false, kShowDelay); }
engine::Routine MenuAdPage::ShowAdInGamea() { return ShowAfter(true, kQuickDelay); }

void MenuAdPage::Openad() { engine::Application::OpenURL(url); }

void MenuAdPage::Close() { gameObject().SetActive(false); }
