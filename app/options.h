// The command line of the throng program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_slice.h"
#include "app/player_kind.h"
#include "app/settings_sweep.h"
#include "engine/input/input.h"

/// The longest run --seconds asks for: a day of game time.
inline constexpr int kMostSeconds = 86400;
/// The largest crowd --people starts: its city, 128 blocks of 37 m a side (5.8 km), bakes its
/// navigation mesh in about a minute on one core.
inline constexpr int kMostPeople = 100000;

struct KeyPress {
  engine::KeyCode key;
  double atSeconds;
};

struct Screenshot {
  std::string path;
  double atSeconds;
};

struct Options {
  bool headless = false;
  bool autoplay = false;
  /// Who plays with --autoplay and in a batch.
  PlayerKind player = PlayerKind::Autopilot;
  bool json = false;
  bool help = false;
  bool probeWindow = false;
  /// With a window: print the frames' median and 95th percentile time at the end.
  bool frameTimes = false;
  std::uint64_t seed = 1;
  std::optional<double> seconds;
  std::optional<long> frames;
  std::optional<int> fps;
  std::string scene;
  std::vector<KeyPress> presses;
  std::vector<Screenshot> screenshots;
  std::string logFile;
  /// Groups in the match, the player's included; 0 keeps the scene's own roster.
  int leaders = 0;
  /// Matches in one process: the autopilot presses PLAY AGAIN after each but the last.
  int matches = 1;
  /// People at the start of a match (the cap is five times as many, the city grows to keep the
  /// default density); 0 keeps the scene's own.
  int people = 0;
  /// Matches of a batch, played on worker processes, summed up in a balance table; 0: no batch.
  int batch = 0;
  /// Worker processes of a batch; 0: one for each core.
  int jobs = 0;
  /// Wall seconds a batch's match may take before its worker is killed.
  double matchTimeout = 120;
  /// With a batch: print the rows as CSV instead of the table.
  bool csv = false;
  /// With a batch: also write the table as an HTML page with charts.
  std::string reportFile;
  /// With a batch: settings values to play the same seeds under, every combination of them.
  std::vector<SweepAxis> sweep;
  /// The most combinations a sweep may ask for.
  static constexpr std::size_t kMaxSweepCombinations = 1000;
  /// With a batch: play only this part of its seeds and print its rows file for --merge.
  BatchSlice slice;
  /// With --slice: play nothing and give every seed of the slice a failed row saying this (for a
  /// cluster's task that ended without its rows).
  std::string sliceFailed;
  /// Rows files of a batch's slices to merge into its table; empty when not merging.
  std::vector<std::string> mergeFiles;
  int windowWidth = 720;
  int windowHeight = 1280;
  /// Also write a replay of the run to this file.
  std::string recordFile;
  /// Play this replay ("last": the newest kept in the data folder) instead of a new match.
  std::string replayFile;
  /// Play a replay of another version or other settings (or cut short) all the same.
  bool replayAnyway = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();
