// The app's settings: the addresses and ids that belong to the publisher rather than to the
// code, read from one JSON file. Every key has a default here, so a missing or damaged file, or
// a bad value, costs one log line and leaves the app working with the defaults.
//
// The file is THRONG_SETTINGS when set, else config/settings.json beside the executable (or
// beside its parent folder, for programs built in a subfolder such as the tests).
// config/README.md lists the keys.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

struct Settings {
  static constexpr const char* kDefaultPrivacyPolicyUrl = "https://throng.example/privacy";
  /// A settings file larger than this is refused unread: it cannot be ours.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  /// The publisher's privacy-policy page, opened from the main menu. Only http or https.
  std::string privacyPolicyUrl = kDefaultPrivacyPolicyUrl;

  /// The settings in use: the file is read on the first call.
  static const Settings& Get();
  /// Reads the file again on the next Get (after THRONG_SETTINGS changed, in tests).
  static void Reload();
  /// The file Get reads.
  static std::string path();
  /// Parses settings text; `source` names it in the log line a bad text or value gets.
  static Settings Parse(const std::string& text, const std::string& source);
  /// Reads a settings file: the defaults, with one log line, when it is missing, damaged, not a
  /// regular file or larger than kMaxFileBytes.
  static Settings Load(const std::string& file);
};

}  // namespace engine
