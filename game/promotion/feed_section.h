// One section of the promotion feed read from its element: the picture addresses present among
// the numbered picture attributes (1 to 10, in number order, missing numbers skipped) and the
// links numbered from 1 for as many entries as there are pictures.
#pragma once

#include <string>
#include <vector>

#include "engine/services/xml_document.h"

struct FeedSection {
  std::vector<std::string> addresses;
  std::vector<std::string> links;
};

inline constexpr int kFeedMaxEntries = 10;

/// Whether a store link leads to this very app (it holds the settings' package id): such an entry
/// is never shown.
bool LinksToThisApp(const std::string& link);

/// Reads the section element `node` whose attributes are `picture` + i and `link` + i.
FeedSection ReadFeedSection(const engine::XmlNode& node, const std::string& picture, const std::string& link);
