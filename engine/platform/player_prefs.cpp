#include "engine/platform/player_prefs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/prefs_file.h"

namespace engine {
namespace {

// Far above what a game stores; a larger file is not ours.
constexpr std::size_t kMaxPrefsBytes = 1 << 20;
// Copies set aside within one second of each other; past this many the folder is not ours.
constexpr int kMostAsideTries = 100;

struct Store {
  bool loaded = false;
  std::string file;  // empty when there is no safe folder to keep it in
  /// False when writing would lose something we could not set aside (a newer format, or a
  /// damaged file that could not be moved): changes then last for this run only.
  bool writable = true;
  std::map<std::string, int> values;
};

Store& S() {
  static Store s;
  return s;
}

/// A free name beside `file` for a copy set aside: prefs.damaged-20261224T043000[-N]; empty when
/// none can be found (only a name that surely holds nothing counts as free).
std::string AsideName(const std::string& file) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  const std::string base = file + ".damaged-" + stamp;
  for (int i = 0; i < kMostAsideTries; ++i) {
    const std::string name = i ? base + "-" + std::to_string(i) : base;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT ? name : std::string();
  }
  return {};
}

void Load() {
  Store& s = S();
  if (s.loaded) return;
  s.loaded = true;
  s.values.clear();
  s.writable = true;
  std::string noFolder;
  const std::string folder = Application::persistentDataPath(noFolder);
  if (folder.empty()) {
    s.file.clear();
    s.writable = false;
    Log::Warning("no safe folder for stored preferences (" + noFolder + "): they are kept for this run only");
    return;
  }
  struct stat st {};
  const int statError = ::stat(folder.c_str(), &st) == 0 ? 0 : errno;
  const std::string unsafe = UnsafeDataFolderReason(statError, static_cast<unsigned int>(st.st_mode));
  if (!unsafe.empty()) {
    s.file.clear();
    s.writable = false;
    Log::Warning("no safe folder for stored preferences (the data folder " + folder + " " + unsafe +
                 "): they are kept for this run only");
    return;
  }
  s.file = folder + "/prefs";
  RemoveStaleTemporaries(folder);

  std::string text;
  const FileReadResult read = ReadSmallFile(s.file, kMaxPrefsBytes, text);
  if (read.status == FileReadStatus::Missing) return;  // never saved: every key has its default
  std::string problem = read.reason;
  if (read.ok()) {
    PrefsText parsed = ParsePrefsText(text);
    s.values = std::move(parsed.values);
    if (parsed.whole()) return;
    if (parsed.newer()) {
      // Replacing it with our older format would lose what the newer program stored.
      s.writable = false;
      Log::Warning("stored preferences in " + s.file + " are of a newer format (version " +
                   std::to_string(parsed.version) + "): left as they are, changes are kept for this run only");
      return;
    }
    problem = "is damaged (" + parsed.problem +
              (parsed.badLines > 1 ? ", and " + std::to_string(parsed.badLines - 1) + " more bad lines" : "") + ")";
  }
  // Unreadable or damaged: move it out of the way, whole, before anything is written over it.
  const std::string aside = AsideName(s.file);
  const std::string kept =
      std::to_string(s.values.size()) + (s.values.size() == 1 ? " good key kept" : " good keys kept");
  if (aside.empty() || std::rename(s.file.c_str(), aside.c_str()) != 0) {
    s.writable = false;
    const std::string why = aside.empty() ? "no free name beside it" : std::strerror(errno);
    Log::Warning("stored preferences " + s.file + " " + problem + " and could not be set aside (" + why + "): " + kept +
                 ", changes are kept for this run only");
    return;
  }
  Log::Warning("stored preferences " + s.file + " " + problem + ": set aside as " + aside + ", " + kept);
  if (!s.values.empty()) PlayerPrefs::Save();
}

bool ValidKey(const std::string& key) {
  if (!key.empty() && key.find_first_of("\t\n\r") == std::string::npos) return true;
  Log::Warning("preference key \"" + LogValue(key, 80) +
               "\" refused: it must be non-empty, without tabs or line breaks");
  return false;
}

}  // namespace

std::string PlayerPrefs::path() {
  Load();
  return S().file;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  Load();
  const auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}

bool PlayerPrefs::HasKey(const std::string& key) {
  Load();
  return S().values.count(key) != 0;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  if (!ValidKey(key)) return;
  Load();
  auto [it, inserted] = S().values.try_emplace(key, value);
  if (!inserted && it->second == value) return;
  it->second = value;
  Save();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Load();
  if (S().values.erase(key)) Save();
}

void PlayerPrefs::DeleteAll() {
  Load();
  S().values.clear();
  Save();
}

void PlayerPrefs::Reload() { S().loaded = false; }

bool PlayerPrefs::Save() {
  Load();
  const Store& s = S();
  if (!s.writable) return false;  // said once, when the file was read
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(s.file).parent_path(), ec);
  const FileWriteResult written = WriteFileAtomically(s.file, FormatPrefsText(s.values));
  if (!written.ok) {
    Log::Warning("stored preferences " + s.file + " " + written.reason);
    return false;
  }
  return true;
}

std::string UnsafeDataFolderReason(int statError, unsigned int mode) {
  // Missing is fine: the first save makes it. Anything else that stat cannot see through is
  // no place to keep files (and no name beside them can be told free).
  if (statError == ENOENT) return {};
  if (statError == ENOTDIR) return "has a file where a folder of its path should be";
  if (statError == EACCES) return "cannot be searched (Permission denied)";
  if (statError != 0) return std::string("cannot be examined (") + std::strerror(statError) + ")";
  if (!S_ISDIR(mode)) return "is not a folder";
  return {};
}

}  // namespace engine
