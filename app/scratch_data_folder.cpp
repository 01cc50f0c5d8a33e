/*
 * Swaps the process's data folder through an environment variable for one object's lifetime,
 * reloading the preferences after each change.
 */
#include "app/scratch_data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/player_prefs.h"

namespace {
constexpr const char* kDataVariable = "THRONG_DATA_DIR";
}  // namespace

ScratchDataFolder::ScratchDataFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty or relative TMPDIR falls back to /tmp.
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/throng-scratch-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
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
