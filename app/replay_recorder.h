// Records a run into a replay file: every feed call the input layer receives, each frame's
// duration and screen, and the match state's checksum now and then. The file is written as its
// buffer fills and closed with its end mark when the run ends (a caught signal included).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/replay_file.h"
#include "engine/input/input.h"

/// The header of a run about to start with these values: the settings, records and stored
/// preferences are read from their files now.
ReplayHeader CurrentReplayHeader(std::uint64_t seed, int leaders, int people, int matches, const std::string& scene);

/// The match state's checksum: every group's size, kills, death and leader's position.
std::uint32_t MatchChecksum();

class ReplayRecorder : public engine::InputTap {
 public:
  /// Frames between two checksums of the match state.
  static constexpr long kCheckEvery = 30;
  /// Starts writing `path`; nullptr with `error` set (a phrase after the name) when it cannot.
  static std::unique_ptr<ReplayRecorder> Open(const std::string& path, const ReplayHeader& header, std::string& error);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void OnInput(const engine::InputEvent& event) override { encoder_.Input(event); }
  /// Before the engine's frame of `dt` seconds.
  void BeforeFrame(float dt);
  /// After it: a checksum now and then, and the buffer written when full.
  void AfterFrame();
  /// Writes the rest and the end mark; false (logged once) when the file could not be written.
  bool Close();
  const std::string& path() const { return path_; }
  long frames() const { return encoder_.frames(); }

 private:
  ReplayRecorder(const std::string& path, const ReplayHeader& header, int fd);
  void Write(std::string_view bytes);
  std::string path_;
  ReplayEncoder encoder_;
  int fd_ = -1;
  bool failed_ = false;
};

/// The replays kept in `folder` (the data folder's "replays"), oldest first.
std::vector<std::string> KeptReplays(const std::string& folder);
/// A new name in `folder` for a replay of a match starting now, after removing the oldest
/// replays there so that `keep` remain with it. Empty when the folder cannot be made.
std::string NextKeptReplay(const std::string& folder, std::size_t keep);
