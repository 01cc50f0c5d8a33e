#include "engine/platform/player_prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/prefs_file.h"

namespace engine {
namespace {

// Far above what a game stores; a larger file is not ours.
constexpr std::size_t kMaxPrefsBytes = 1 << 20;
constexpr const char* kTempInfix = ".tmp";
constexpr std::time_t kStaleTempSeconds = 60 * 60;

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

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

/// A free name beside `file` for a copy set aside: prefs.damaged-20261224T043000[-N].
std::string AsideName(const std::string& file) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  const std::string base = file + ".damaged-" + stamp;
  std::string name = base;
  for (int i = 1; Exists(name); ++i) name = base + "-" + std::to_string(i);
  return name;
}

/// Temporary files of saves that never finished (the game was killed mid-write): their
/// writer is gone, or they are too old to belong to a save under way.
void RemoveStaleTemporaries(const std::string& file) {
  const std::filesystem::path p(file);
  const std::string prefix = p.filename().string() + kTempInfix;
  DIR* dir = ::opendir(p.parent_path().c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    const std::string path = (p.parent_path() / name).string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool writerGone = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    if (writerGone || now - st.st_mtime > kStaleTempSeconds) ::unlink(path.c_str());
  }
  ::closedir(dir);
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
  s.file = folder + "/prefs";
  RemoveStaleTemporaries(s.file);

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
  if (std::rename(s.file.c_str(), aside.c_str()) != 0) {
    s.writable = false;
    Log::Warning("stored preferences " + s.file + " " + problem + " and could not be set aside (" +
                 std::strerror(errno) + "): " + kept + ", changes are kept for this run only");
    return;
  }
  Log::Warning("stored preferences " + s.file + " " + problem + ": set aside as " + aside + ", " + kept);
  if (!s.values.empty()) PlayerPrefs::Save();
}

bool ValidKey(const std::string& key) {
  if (!key.empty() && key.find_first_of("\t\n\r") == std::string::npos) return true;
  Log::Warning("preference key \"" + EscapeForLog(key) +
               "\" refused: it must be non-empty, without tabs or line breaks");
  return false;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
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
  const std::filesystem::path file(s.file);
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::string text = FormatPrefsText(s.values);
  // Write a temporary file beside the real one, flush it to disk, then rename over: readers
  // see either the old file or the new one, never half of one.
  const std::string tmp = s.file + kTempInfix + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  bool ok = fd >= 0;
  if (fd >= 0) {
    std::size_t done = 0;
    while (ok && done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  if (ok) ok = std::rename(tmp.c_str(), s.file.c_str()) == 0;
  if (!ok) {
    const int err = errno;
    ::unlink(tmp.c_str());
    Log::Warning("stored preferences could not be written to " + s.file + " (" + std::strerror(err) + ")");
    return false;
  }
  // The rename lives in the folder: sync it too, or a power cut can bring the old file back.
  SyncFolder(file.parent_path().string());
  return true;
}

}  // namespace engine
