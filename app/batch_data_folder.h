// A batch's matches are a simulation, not the player's games: they play in a data folder of
// their own, made for the batch and removed after it, so that they neither read nor write the
// player's files (best score, chosen look, the rating's answer) and the same seeds give the
// same table on any machine.
#pragma once

#include <optional>
#include <string>

class BatchDataFolder {
 public:
  /// Makes the folder under $TMPDIR (else /tmp) and points THRONG_DATA_DIR at it.
  BatchDataFolder();
  /// Puts THRONG_DATA_DIR back as it was and removes the folder with all it holds.
  ~BatchDataFolder();
  BatchDataFolder(const BatchDataFolder&) = delete;
  BatchDataFolder& operator=(const BatchDataFolder&) = delete;

  /// Empty when no folder could be made (`error` says why): the batch must not run then.
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
  std::optional<std::string> previous_;
};
