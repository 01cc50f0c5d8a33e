#include "game/promotion/menu_ad_page.h"

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/static_reset.h"
#include "engine/platform/application.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/feed_section.h"
#include "game/promotion/xml_reader.h"

engine::Handle<MenuAdPage> MenuAdPage::instance;

namespace {
engine::StaticReset instanceReset{[] { MenuAdPage::instance = nullptr; }};
}  // namespace

void MenuAdPage::Awake() {
  instance = *this;
  gameObject().SetActive(false);
  // A page built after its section was ready (the feed came during the boot, or this is a later
  // scene) asks to open as the section's end would have.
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

int MenuAdPage::PickEntry(const std::vector<engine::TextureRef>& sprites, const std::vector<std::string>& links) {
  int shown[kFeedMaxEntries];
  int n = 0;
  for (std::size_t i = 0; i < sprites.size() && i < links.size() && n < kFeedMaxEntries; ++i)
    if (sprites[i] && !LinksToThisApp(links[i])) shown[n++] = static_cast<int>(i);
  if (n == 0) return -1;
  // The promotion's own stream: when the feed arrives must not change the match.
  return shown[engine::Random::Stream("promotion").Range(0, n)];
}

engine::Routine MenuAdPage::ShowAfter(bool portrait, float delay) {
  // The routine runs on the boot manager's object, which outlives this page's scene: the page
  // is read through its handle only.
  const engine::Handle<MenuAdPage> self(this);
  co_await engine::WaitForSeconds{delay};
  MenuAdPage* page = self.Get();
  if (!page || page->opened_) co_return;
  if (page->mayOpen && !page->mayOpen()) co_return;
  const engine::Handle<AdManager> manager = AdManager::instance;
  if (!manager) co_return;
  // Picked now, not when asked: the entries may have changed meanwhile (this app's own went).
  const auto& sprites = portrait ? manager->MgImgList : manager->LandList;
  const auto& links = portrait ? manager->MgLinkToList : manager->LandToList;
  const int r = PickEntry(sprites, links);
  if (r < 0) co_return;
  if (page->MenuAdImg) page->MenuAdImg->texture = sprites[static_cast<std::size_t>(r)];
  page->url = links[static_cast<std::size_t>(r)];
  page->opened_ = true;
  page->gameObject().SetActive(true);
}

engine::Routine MenuAdPage::LoadImg() { return ShowAfter(true, kShowDelay); }
engine::Routine MenuAdPage::Loadland() { return ShowAfter(false, kShowDelay); }
engine::Routine MenuAdPage::ShowAdInGamea() { return ShowAfter(true, kQuickDelay); }

void MenuAdPage::Openad() { engine::Application::OpenURL(url); }

void MenuAdPage::Close() { gameObject().SetActive(false); }
