// What playing a replay takes before its first frame: the file read and checked (format,
// damage, version, settings), the options it was played under, and a data folder of its own
// holding the stored preferences it started with, so that the player's own are never touched.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/replay_file.h"
#include "app/scratch_data_folder.h"

/// Reads and checks the replay at `path`. False with `refusal` (one line naming the file and
/// why) when it must not be played; with `anyway`, a replay cut short, of another version or of
/// other settings plays all the same, and `notice` says what is wrong with it. `settingsDiffer`
/// says whether the settings or records it was recorded under are not those in use.
bool LoadReplay(const std::string& path, bool anyway, ReplayData& out, std::string& refusal, std::string& notice,
                bool& settingsDiffer);

/// The options `replay` plays under: its seed and scene values, with `base`'s way of showing
/// it (headless or not, JSON, log, screenshots).
Options ReplayOptions(const ReplayData& replay, const Options& base);

/// A scratch data folder holding the replay's stored preferences, the current one while it lives;
/// with `recordedSettings`, the settings in use are the replay's own too.
class ReplayDataFolder {
 public:
  ReplayDataFolder(const ReplayHeader& header, bool recordedSettings);
  ~ReplayDataFolder();
  ReplayDataFolder(const ReplayDataFolder&) = delete;
  ReplayDataFolder& operator=(const ReplayDataFolder&) = delete;
  /// Empty when it is ready; else why not.
  const std::string& error() const { return error_; }

 private:
  ScratchDataFolder folder_;
  std::string error_;
  bool settingsSwapped_ = false;
  std::optional<std::string> previousSettings_;
};
