/*
 * Runs the promotion feed from download to display. LoadAllCommonXML fetches and parses the
 * document, ReadSection fills the manager's lists for a section, and DownloadStep handles one
 * picture, then starts itself for the next until FinishSection announces the result. The picture,
 * address and link lists are matched by index, so whatever changes one must keep the others in
 * step. The icon chain runs alongside the portrait or landscape one, and all of them draw on one
 * budget of decoded bytes.
 */
#include "game/promotion/xml_reader.h"

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/services/web_download.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/feed_section.h"
#include "game/promotion/menu_ad_page.h"

using engine::Log;

namespace {

struct SectionNames {
  const char* element;
  const char* picture;
  const char* link;
};
// Indexed by the Section value, so the rows must stay in the enum's order: portrait, icons,
// landscape.
constexpr SectionNames kNames[3] = {{"moregames", "mgImgLink", "mgLinkto"},
                                    {"iconpromo", "iconimg", "iconLinkto"},
                                    {"landscapepromo", "landscImgLink", "landLinkto"}};

// Feed and pictures share the timeouts; only the size limit differs, so the caller passes it.
engine::WebDownloadDef DownloadDef(long long maxBytes) {
  const engine::Settings& s = engine::Settings::Get();
  engine::WebDownloadDef def;
  def.connectTimeoutSeconds = s.promoConnectTimeoutSeconds;
  def.timeoutSeconds = s.promoTimeoutSeconds;
  def.maxBytes = static_cast<std::size_t>(maxBytes);
  return def;
}

}  // namespace

void XMLReader::Start() {
  // Only the process's boot manager reads the feed; a second one is on its way out.
  if (AdManager::instance && &AdManager::instance->gameObject() == &gameObject()) StartCoroutine(LoadAllCommonXML());
}

// The members of the result are references: assigning or erasing through them changes the
// manager's own lists, even when the Lists object itself is a local.
XMLReader::Lists XMLReader::ListsOf(AdManager& m, Section s) {
  switch (s) {
    case Section::Portrait: return {m.MgImgList, m.MgImgLinkList, m.MgLinkToList};
    case Section::Icons: return {m.Iconlist, m.IconLinkList, m.IconToList};
    case Section::Landscape: break;
  }
  return {m.LandList, m.LandLinkList, m.LandToList};
}

int& XMLReader::NextOf(Section s) {
  return s == Section::Portrait ? NextMGIndex : s == Section::Icons ? NextIConIndex : NextLandIndex;
}

// Each early exit leaves the finished flags false and IconLoaded untouched, so neither the page
// nor the icon shows anything.
engine::Routine XMLReader::LoadAllCommonXML() {
  const engine::Handle<AdManager> manager = AdManager::instance;
  if (!manager) co_return;
  if (manager->AllCommonUrl.empty()) {
    Log::Info("no promotion feed: the channel's feed address is empty");
    co_return;
  }
  if (!manager->isWifi_OR_Data_Availble()) {
    Log::Info("No Internet Connection to get XML data");
    co_return;
  }
  const auto download =
      engine::WebDownload::Start(manager->AllCommonUrl, DownloadDef(engine::Settings::Get().promoFeedMaxBytes));
  // The wait holds a plain pointer: the download lives in this frame (a captured shared
  // pointer in an awaited temporary is destroyed twice by this compiler's coroutines).
  const engine::WebDownload* pending = download.get();
  co_await engine::WaitUntil{[pending] { return pending->isDone(); }};
  if (!download->error().empty()) {
    Log::Error("---------- error DoSomething");
    // Beside the fault line, not a second one: the reason says why.
    Log::Info("promotion feed " + manager->AllCommonUrl + " failed: " + download->error());
    co_return;
  }
  Log::Info("implement code");
  std::string why;
  if (!document_.Parse(download->text(), &why)) {
    Log::Warning("promotion feed " + engine::LogValue(manager->AllCommonUrl) + " is not XML (" + engine::LogValue(why) +
                 "): no promotion");
    co_return;
  }
  MainNode = document_.Root("GameData");
  if (!MainNode) {
    Log::Warning("promotion feed " + engine::LogValue(manager->AllCommonUrl) + " has no GameData root: no promotion");
    co_return;
  }
  // The handle is tested again because the manager may have been destroyed while the download was
  // awaited.
  if (!manager) co_return;
  if (manager->IsPortrait) ReadAllCommonXmlDataPortrail();
  else ReadAllCommonXmlDataLandscape();
  // Icons are read in both orientations, and without waiting for the other section, whose first
  // step has merely been started.
  ReadAllCommonXmlDataCion();
}

void XMLReader::ReadAllCommonXmlDataPortrail() {
  Log::Info("---------- ReadingXmlData ------------");
  ReadSection(Section::Portrait);
}

void XMLReader::ReadAllCommonXmlDataCion() {
  Log::Info("---------- ReadingXmlData ------------");
  ReadSection(Section::Icons);
}

void XMLReader::ReadAllCommonXmlDataLandscape() {
  Log::Error("---------- ReadingXmlData ------------");
  ReadSection(Section::Landscape);
}

void XMLReader::ReadSection(Section s) {
  AdManager* manager = AdManager::instance.Get();
  if (!manager) return;
  const SectionNames& names = kNames[static_cast<int>(s)];
  const engine::XmlNode node = MainNode.Child(names.element);
  // A section absent from the feed never reaches FinishSection, so its ready flag stays false.
  if (!node) return;
  (s == Section::Portrait ? MoreGamesNode : s == Section::Icons ? IconGameNode : LandscapeNode) = node;
  Lists lists = ListsOf(*manager, s);
  FeedSection read = ReadFeedSection(node, names.picture, names.link);
  lists.addresses = std::move(read.addresses);
  lists.links = std::move(read.links);
  // One empty slot per address, so a finished download can be stored by index and a slot still
  // empty means no picture yet.
  lists.sprites.assign(lists.addresses.size(), nullptr);
  // A section without pictures has nothing to download or show.
  if (lists.addresses.empty()) return;
  NextOf(s) = 0;
  StartCoroutine(DownloadStep(s, lists.addresses[0], 0));
}

// Enters the chain at Index rather than fetching a single picture: the entries after it follow,
// and the section finishes again at the end.
engine::Routine XMLReader::Downloadportrait(std::string url, int Index) {
  return DownloadStep(Section::Portrait, std::move(url), Index);
}
engine::Routine XMLReader::DownloadiConImg(std::string url, int Index) {
  return DownloadStep(Section::Icons, std::move(url), Index);
}
engine::Routine XMLReader::Downloadlandscape(std::string url, int Index) {
  return DownloadStep(Section::Landscape, std::move(url), Index);
}

// Gives the lowest other index with the same address and a picture already loaded, or -1. For
// addresses A, B, A, step 2 finds 0 if that picture arrived; if it failed, the address is
// downloaded again. The index must lie within the address list.
int XMLReader::IsFound(Section s, int index) const {
  AdManager* manager = AdManager::instance.Get();
  if (!manager) return -1;
  const Lists lists = ListsOf(*manager, s);
  for (int j = 0; j < static_cast<int>(lists.addresses.size()); ++j)
    if (j != index && lists.addresses[j] == lists.addresses[index] && lists.sprites[j]) return j;
  return -1;
}
int XMLReader::IsFoundMGLink(int Index) const { return IsFound(Section::Portrait, Index); }
int XMLReader::IsFoundicLink(int Index) const { return IsFound(Section::Icons, Index); }
int XMLReader::IsFoundlaLink(int Index) const { return IsFound(Section::Landscape, Index); }

engine::Routine XMLReader::DownloadStep(Section s, std::string url, int index) {
  const engine::Handle<AdManager> manager = AdManager::instance;
  if (!manager) co_return;
  // A reference to the section's own counter, so the value set below is also what the public index
  // field shows.
  int& next = NextOf(s);
  const int found = IsFound(s, index);
  next = index + 1;
  if (found != -1) {
    Lists lists = ListsOf(*manager, s);
    lists.sprites[index] = lists.sprites[found];
  } else {
    // Counts real downloads only; an entry that reuses a picture does not pass here.
    ++pictureDownloads_;
    const auto download = engine::WebDownload::Start(url, DownloadDef(engine::Settings::Get().promoPictureMaxBytes));
    // The wait holds a plain pointer: the download lives in this frame (a captured shared
    // pointer in an awaited temporary is destroyed twice by this compiler's coroutines).
    const engine::WebDownload* pending = download.get();
    co_await engine::WaitUntil{[pending] { return pending->isDone(); }};
    if (!manager) co_return;
    // A failed, undecodable or too costly picture leaves its slot empty: the entry is never shown.
    engine::TextureRef picture;
    if (download->error().empty()) picture = Decode(download->bytes(), url);
    else Log::Warning("promotion picture " + engine::LogValue(url) + " failed: " + engine::LogValue(download->error()));
    Lists lists = ListsOf(*manager, s);
    // The entries may have shifted during the wait, so the picture is stored only if the slot
    // still exists and still carries the address it was fetched from.
    if (picture && index < static_cast<int>(lists.sprites.size()) && lists.addresses[index] == url)
      lists.sprites[index] = std::move(picture);
  }
  // The chain walks the entries that have a link, one after the other: the step of the last
  // one ends the section, once.
  const Lists lists = ListsOf(*manager, s);
  // With 3 pictures and 2 links, step 1 sets next to 2 and the section ends there: the third
  // picture is not fetched. With no links at all, the first picture is still fetched before the
  // end.
  if (next < static_cast<int>(lists.links.size()) && next < static_cast<int>(lists.addresses.size()))
    StartCoroutine(DownloadStep(s, lists.addresses[next], next));
  else FinishSection(s);
}

engine::TextureRef XMLReader::Decode(std::span<const std::uint8_t> bytes, const std::string& url) {
  const long long budget = engine::Settings::Get().promoPictureBudgetBytes;
  int w = 0, h = 0;
  // The size is read ahead of decoding, so a picture over budget costs no decoding. When the size
  // can't be read, the budget test is skipped and the loader decides.
  if (engine::Texture::ReadSize(bytes, w, h)) {
    // Four bytes a pixel: 1024 x 1024 costs 4,194,304. Starting with 4LL keeps the product in 64
    // bits.
    const long long cost = 4LL * w * h;
    if (decodedBytes_ + cost > budget) {
      Log::Warning("promotion picture " + engine::LogValue(url) + " (" + std::to_string(w) + " x " + std::to_string(h) +
                   ") would pass the " + std::to_string(budget) + " bytes the promotion pictures may hold: not shown");
      return nullptr;
    }
  }
  engine::TextureRef picture = engine::Texture::LoadFromMemory(bytes, "promotion picture " + engine::LogValue(url));
  // Charged only after a successful load, from the texture's actual size. The total is not lowered
  // when entries are removed, so it limits what is decoded over this reader's life.
  if (picture) decodedBytes_ += 4LL * picture->width() * picture->height();
  return picture;
}

void XMLReader::FinishSection(Section s) {
  // Set even when no page exists: the Awake of a page created later reads it and starts the
  // opening itself.
  finished_[static_cast<int>(s)] = true;
  AdManager* manager = AdManager::instance.Get();
  MenuAdPage* page = MenuAdPage::instance.Get();
  switch (s) {
    case Section::Portrait:
      if (page) {
        // Started on this component, not on the page, so the routine does not depend on the page's
        // object, which is inactive until it opens.
        StartCoroutine(page->LoadImg());
        page->portraitloaded = true;
      }
      StartCoroutine(RemoveCurrentApplink());
      break;
    case Section::Landscape:
      if (page) {
        StartCoroutine(page->Loadland());
        page->LandscapeLoaded = true;
      }
      break;
    case Section::Icons:
      // ShowInGameIcon reads this flag only when enabled, so setting it does not bring back an
      // icon that already hid itself.
      if (manager) manager->IconLoaded = true;
      break;
  }
}

engine::Routine XMLReader::RemoveCurrentApplink() {
  co_await engine::WaitForSeconds{kOwnEntryDelay};
  // Looked up after the delay, so the lists edited are those of the manager present at that
  // moment.
  const engine::Handle<AdManager> manager = AdManager::instance;
  if (!manager) co_return;
  const std::string& own = engine::Settings::Get().packageId;
  Lists lists = ListsOf(*manager, Section::Portrait);
  // Every entry is tested: after a removal the next entry has moved into this index.
  for (std::size_t i = 0; i < lists.links.size();) {
    Log::Info("+++++++++++++++++++++++");
    Log::Info("checking");
    if (lists.links[i].find(own) == std::string::npos) {
      ++i;
      continue;
    }
    // The same index leaves all three lists, keeping pictures and links paired. The bounds tests
    // are needed because the lists can differ in length.
    if (i < lists.addresses.size()) lists.addresses.erase(lists.addresses.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < lists.sprites.size()) lists.sprites.erase(lists.sprites.begin() + static_cast<std::ptrdiff_t>(i));
    lists.links.erase(lists.links.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
