// Baked character animations: for every clip, one pose per frame, each pose a 3x4 matrix per
// figure bone. The file is written at build time by tools/bake_animations and read at run time;
// the renderer uploads the matrices as one texture that the figure shader samples.
//
// File layout (little-endian): "THAB", u32 version (1), u32 boneCount, u32 clipCount, then per
// clip: u8 name length, the name, u32 frameCount, f32 framesPerSecond, u8 loop; then every
// frame of every clip in clip order, boneCount x 12 floats (rows of the 3x4 matrix).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AnimationClipInfo {
  std::string name;
  int frameCount = 0;
  float framesPerSecond = 30.0f;
  bool loop = true;
  int firstRow = 0;  // this clip's first frame among all frames of the bundle
  float length() const { return framesPerSecond > 0 ? frameCount / framesPerSecond : 0.0f; }
};

struct AnimationBundle {
  int boneCount = 0;
  std::vector<AnimationClipInfo> clips;
  /// rows() x boneCount x 12 floats.
  std::vector<float> matrices;

  int rows() const {
    return boneCount > 0 ? static_cast<int>(matrices.size() / (static_cast<std::size_t>(boneCount) * 12)) : 0;
  }
  /// The bundle row of `clip` at `time` seconds (looping or holding its last frame), or -1.
  int RowAt(int clip, float time) const;
  /// The clip named `name`, or -1.
  int ClipIndex(std::string_view name) const;
};

inline constexpr std::uint32_t kAnimationBundleVersion = 1;
/// Limits a bundle is checked against: more than any figure needs, small enough that a frame
/// number or a file size computed from them cannot overflow.
inline constexpr std::uint32_t kMaxAnimationBones = 64, kMaxAnimationClips = 64, kMaxAnimationFrames = 10000;
inline constexpr float kMinAnimationFramesPerSecond = 1.0f, kMaxAnimationFramesPerSecond = 1000.0f;
inline constexpr std::size_t kMaxAnimationBundleBytes = 64u << 20;

std::vector<std::uint8_t> SerializeAnimationBundle(const AnimationBundle& bundle);
/// Reads a bundle; on damaged data returns false with a reason in `error` (names escaped for a
/// log line) and leaves `out` empty.
bool ParseAnimationBundle(std::span<const std::uint8_t> bytes, AnimationBundle& out, std::string& error);

}  // namespace engine
