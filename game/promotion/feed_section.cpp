/*
 * Collects one feed element's numbered attributes into two lists, and tells by substring search
 * whether a link holds this app's package id.
 */
#include "game/promotion/feed_section.h"

#include "engine/platform/settings.h"

bool LinksToThisApp(const std::string& link) {
  const std::string& own = engine::Settings::Get().packageId;
  // An empty id would be found in every string, so without the first test every link would count
  // as this app's.
  return !own.empty() && link.find(own) != std::string::npos;
}

FeedSection ReadFeedSection(const engine::XmlNode& node, const std::string& picture, const std::string& link) {
  FeedSection s;
  for (int i = 1; i <= kFeedMaxEntries; ++i)
    if (auto v = node.Attribute(picture + std::to_string(i))) s.addresses.push_back(*v);
  for (int i = 1; i - 1 < static_cast<int>(s.addresses.size()); ++i)
    if (auto v = node.Attribute(link + std::to_string(i))) s.links.push_back(*v);
  return s;
}
