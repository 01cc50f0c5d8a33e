// A data folder for matches that are not the player's games (a batch's, a benchmark's): made
// for them and removed after, so that they neither read nor write the player's files (best
// score, chosen look, the rating's answer) and the same seeds play the same on any machine.
#pragma once

#include <optional>
#include <string>

class ScratchDataFolder {
 public:
  /// Makes the folder under $TMPDIR (else /tmp), "throng-scratch-<pid>-XXXXXX", and points
  /// THRONG_DATA_DIR at it; first removes the folders of owners that are gone.
  ScratchDataFolder();
  /// Puts THRONG_DATA_DIR back as it was and removes the folder with all it holds.
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

  /// Empty when no folder could be made (`error` says why): the matches must not run then.
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
  std::optional<std::string> previous_;
};

/// Removes from `tmp` the scratch folders whose owner process is gone (killed before it could).
void RemoveAbandonedScratchFolders(const std::string& tmp);
