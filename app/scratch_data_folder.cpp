#include "app/scratch_data_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/platform/player_prefs.h"

namespace {
constexpr const char* kDataVariable = "THRONG_DATA_DIR";
constexpr std::string_view kPrefix = "throng-scratch-";
// A TMPDIR of thousands of entries is not worth a slow start; what is left goes next time.
constexpr int kMostEntriesExamined = 10000;

/// The owner's process id in a folder name "throng-scratch-<pid>-XXXXXX", or 0.
pid_t OwnerOf(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9) return 0;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  return ec == std::errc() && end == name.data() + dash ? pid : 0;
}

}  // namespace

void RemoveAbandonedScratchFolders(const std::string& tmp) {
  std::error_code ec;
  int examined = 0;
  for (std::filesystem::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
    if (++examined > kMostEntriesExamined) break;
    const std::string name = it->path().filename().string();
    const pid_t owner = OwnerOf(name);
    if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    // Only a folder of this user's, never what a link at the name points to.
    struct stat st {};
    if (lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    std::error_code removeError;
    std::filesystem::remove_all(it->path(), removeError);
  }
}

ScratchDataFolder::ScratchDataFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string tmp = tmpdir && *tmpdir == '/' ? tmpdir : "/tmp";
  // A batch killed outright (kill -9) leaves its folder behind: its owner's id in the name
  // tells the next one it may go.
  RemoveAbandonedScratchFolders(tmp);
  std::string pattern = tmp + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    error_ = "no data folder of its own could be made in " + pattern + " (" + std::strerror(errno) + ")";
    return;
  }
  path_ = name.data();
  if (const char* old = std::getenv(kDataVariable)) previous_ = old;
  setenv(kDataVariable, path_.c_str(), 1);
  engine::PlayerPrefs::Reload();  // read again from the new folder, if read before
}

ScratchDataFolder::~ScratchDataFolder() {
  // Construction failed before the environment was touched, so nothing needs undoing.
  if (path_.empty()) return;
  if (previous_) setenv(kDataVariable, previous_->c_str(), 1);
  else unsetenv(kDataVariable);
  engine::PlayerPrefs::Reload();
  std::error_code ec;
  // With an error_code, a failed removal does not throw from the destructor.
  std::filesystem::remove_all(path_, ec);
}
