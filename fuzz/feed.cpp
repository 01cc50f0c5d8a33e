// The promotion feed read from any bytes: no fault, and a section as the reader keeps it: at
// most ten pictures, never more links than pictures.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/services/xml_document.h"
#include "game/promotion/feed_section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::XmlDocument doc;
  if (!doc.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const engine::XmlNode root = doc.Root("GameData");
  if (!root) return 0;
  const char* sections[3][3] = {{"moregames", "mgImgLink", "mgLinkto"},
                                {"iconpromo", "iconimg", "iconLinkto"},
                                {"landscapepromo", "landscImgLink", "landLinkto"}};
  for (const auto& s : sections) {
    const FeedSection read = ReadFeedSection(root.Child(s[0]), s[1], s[2]);
    if (read.addresses.size() > kFeedMaxEntries || read.links.size() > read.addresses.size()) std::abort();
  }
  return 0;
}
