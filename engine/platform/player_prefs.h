// Integers stored by key across runs, in a small file in the user's data folder
// (Application::persistentDataPath() + "/prefs"). Every change is written at once, atomically:
// a crash mid-write leaves the previous file whole, and temporary files such a crash leaves are
// removed at the next start. Only a missing file means "never saved". A file that cannot be read
// or is damaged is set aside whole (prefs.damaged-<time>) with one log line before anything is
// written, and its good lines are kept. A file of a newer format is never replaced, and with no
// safe data folder (none named, or one that is a file or cannot be searched) nothing is written:
// changes then last for this run only.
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
  /// False when it could not be written, or must not be (see above).
  static bool Save();
  /// Forgets what is in memory; the next call reads the file again (after the data folder changed).
  static void Reload();
  /// The file in use; empty when there is no safe data folder.
  static std::string path();
};

/// Why a data folder is no safe place for files, from what stat(2) said of it (its errno, or 0
/// when it succeeded, and then the mode it gave); "" when it is one. A missing folder is safe:
/// the first save makes it.
std::string UnsafeDataFolderReason(int statError, unsigned int mode);

}  // namespace engine
