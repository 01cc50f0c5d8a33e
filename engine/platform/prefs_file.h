// The text of the stored preferences file: a header line "throng-prefs 1", then one
// "key<TAB>value" line per key, sorted by key, each ending in a line feed. Reading keeps every
// good line of a damaged text and says what was wrong with the first bad one.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kPrefsFormatVersion = 1;

struct PrefsText {
  std::map<std::string, int> values;
  /// The version in the header; 0 when there is no readable header.
  int version = 0;
  /// Lines that could not be read (a newer format is not read at all, so it has none).
  int badLines = 0;
  /// The first problem, for the log line ("line 3: value \"+5\" is not a whole number").
  std::string problem;

  /// Written by a newer program: its lines are not understood, and it must not be replaced.
  bool newer() const { return version > kPrefsFormatVersion; }
  /// Whether everything in the text was read: saving the values back loses nothing.
  bool whole() const { return version == kPrefsFormatVersion && badLines == 0; }
};

/// Reads preference text. Line ends may be LF or CRLF; spaces and tabs after a value are
/// ignored. A value is a decimal int ("-" allowed, no "+", no spaces inside).
PrefsText ParsePrefsText(std::string_view text);
/// The file's text for `values` (keys must hold no tab or line break).
std::string FormatPrefsText(const std::map<std::string, int>& values);

}  // namespace engine
