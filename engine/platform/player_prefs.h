// Integers stored by key across runs, in a small file in the user's data folder
// (Application::persistentDataPath() + "/prefs"). Every change is written at once, atomically:
// a crash mid-write leaves the previous file whole. A damaged file reads as empty, with one log line.
#pragma once

#include <string>

namespace engine {

class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  /// Stores and writes the file when the value changes. Keys with a tab, a line break or
  /// nothing in them are refused with a log line.
  static void SetInt(const std::string& key, int value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Writes the file now (changes are already written; this is for callers that want to be sure).
  static bool Save();
  /// Forgets what is in memory; the next call reads the file again (after the data folder changed).
  static void Reload();
  /// The file in use.
  static std::string path();
};

}  // namespace engine
