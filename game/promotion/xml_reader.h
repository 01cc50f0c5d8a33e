// The promotion feed reader, on the boot manager's object: downloads the feed of the manager's
// address, reads its portrait (or landscape) section and its icon section into the manager's
// lists, and downloads each section's pictures one after the other, reusing a picture whose
// address repeats.
//
// The feed: a root "GameData" holding up to three section elements, "moregames" (portrait),
// "iconpromo" (icons) and "landscapepromo" (landscape); each entry is a pair of the section's
// attributes, numbered from 1 (up to 10): a picture address and a store link.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "engine/services/xml_document.h"

class AdManager;

class XMLReader : public engine::Component {
 public:
  engine::XmlNode MainNode;
  engine::XmlNode MoreGamesNode, IconGameNode, LandscapeNode;
  int NextMGIndex = 0, NextIConIndex = 0, NextLandIndex = 0;

  /// Seconds from the portrait section's end to the removal of the app's own entry.
  static constexpr float kOwnEntryDelay = 5;

  void Start() override;

  engine::Routine LoadAllCommonXML();
  void ReadAllCommonXmlDataPortrail();
  void ReadAllCommonXmlDataCion();
  void ReadAllCommonXmlDataLandscape();
  engine::Routine Downloadportrait(std::string url, int Index);
  engine::Routine DownloadiConImg(std::string url, int Index);
  engine::Routine Downloadlandscape(std::string url, int Index);
  int IsFoundMGLink(int Index) const;
  int IsFoundicLink(int Index) const;
  int IsFoundlaLink(int Index) const;
  engine::Routine RemoveCurrentApplink();

  /// Whether each section has finished (its pictures ready), for a page built after that.
  bool portraitReady() const { return finished_[0]; }
  bool landscapeReady() const { return finished_[2]; }
  /// Picture downloads started, for the reuse of repeated addresses.
  int pictureDownloads() const { return pictureDownloads_; }
  /// Bytes of the pictures decoded so far, against the settings' budget.
  long long decodedBytes() const { return decodedBytes_; }

  enum class Section { Portrait = 0, Icons = 1, Landscape = 2 };

 private:
  struct Lists {
    std::vector<engine::TextureRef>& sprites;
    std::vector<std::string>& addresses;
    std::vector<std::string>& links;
  };
  static Lists ListsOf(AdManager& m, Section s);
  int& NextOf(Section s);
  void ReadSection(Section s);
  engine::Routine DownloadStep(Section s, std::string url, int index);
  int IsFound(Section s, int index) const;
  void FinishSection(Section s);
  /// The picture of `bytes`, unless it would take the decoded pictures past their budget.
  engine::TextureRef Decode(std::span<const std::uint8_t> bytes, const std::string& url);

  engine::XmlDocument document_;
  bool finished_[3] = {false, false, false};
  int pictureDownloads_ = 0;
  long long decodedBytes_ = 0;
};
