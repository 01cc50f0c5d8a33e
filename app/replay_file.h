// A replay file: what a match was played under (seed, scene values, settings, stored
// preferences, the program's version) and each frame's input as the input layer saw it, with a
// checksum of the match state now and then so that a replay that drifts is caught. Written in
// chunks as it fills, each with its own checksum, and closed by an end mark with one over the
// whole file: a file cut short, damaged in any byte or of another format is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

/// The program's version a replay names; a replay of another plays differently.
inline constexpr const char* kProgramVersion = "throng 1.0";
/// The largest replay read: about twenty hours of frames at 60 frames a second.
inline constexpr std::size_t kMaxReplayBytes = 64u << 20;

/// What a match was played under.
struct ReplayHeader {
  std::string version = kProgramVersion;
  std::uint64_t seed = 1;
  int leaders = 0;
  int people = 0;
  int matches = 1;
  std::string scene;
  /// The settings file's and the backend records' text, and the stored preferences at the start.
  std::string settingsText;
  std::string recordsText;
  std::string prefsText;
  /// Of settingsText and recordsText: whether play is under the same values.
  std::uint64_t PlayHash() const;
};

/// One step of a replay: a feed call, the frame it ends (with the frame's duration and the
/// screen's size), or the match state's checksum after the frame before it.
struct ReplayOp {
  enum class Kind : unsigned char { Input, Frame, Check };
  Kind kind = Kind::Input;
  engine::InputEvent input;
  float dt = 0;
  int width = 0, height = 0;
  std::uint32_t check = 0;
};

struct ReplayData {
  ReplayHeader header;
  std::vector<ReplayOp> ops;
  long frames = 0;
  /// False when the end mark is missing: the ops are the whole chunks before the cut.
  bool complete = false;
};

/// Encodes a replay into a buffer reserved up front; `Flush` hands out the whole chunks so far,
/// `Finish` the end mark. Nothing is allocated after the start while a chunk fits the buffer.
class ReplayEncoder {
 public:
  static constexpr std::size_t kChunkBytes = 16u << 10;
  explicit ReplayEncoder(const ReplayHeader& header);
  void Input(const engine::InputEvent& event);
  void Frame(float dt, int width, int height);
  void Check(std::uint32_t checksum);
  /// True when the chunk under way should be flushed (it is at the frame's end).
  bool Full() const { return chunk_.size() >= kChunkBytes; }
  /// The bytes not yet handed out, ending with the current chunk closed; cleared after.
  std::string_view Flush();
  /// As Flush, then the end mark.
  std::string_view Finish();
  long frames() const { return frames_; }

 private:
  void CloseChunk();
  std::string out_;            // bytes ready to write
  std::string chunk_;          // the chunk under way
  std::uint32_t fileCrc_ = 0;  // over every byte handed out
  bool handedOut_ = false;
  long frames_ = 0;
  float lastDt_ = -1;
  int lastW_ = -1, lastH_ = -1;
};

/// Parses a replay; on failure `error` says why, as a phrase after the file's name ("is cut
/// short", "is damaged (checksum of chunk 3)"). A file cut short at a chunk's end parses with
/// complete false and error set, so that a caller may still play what it holds.
bool ParseReplay(std::string_view bytes, ReplayData& out, std::string& error);

/// CRC-32 (the zlib polynomial) of `bytes`, continuing from `crc`.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);
