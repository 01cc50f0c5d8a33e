/*
 * Packs animation clips into bytes, reads them back with checks, and finds which pose row a clip
 * shows at a given time. All clips share one matrix array: each has frameCount consecutive rows
 * from firstRow, and a row is 12 floats for each bone. firstRow is not stored; the parser rebuilds
 * it by adding up frame counts, so the matrices must lie in clip order. The serializer and the
 * parser mirror each other field by field and must change together.
 */
#include "engine/render/animation_bundle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'T', 'H', 'A', 'B'};

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern, so a float comes back exactly as it was.
void PutF32(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}

// A cursor over bytes it does not own. A read either takes its whole value and advances, or
// returns false and stays put, so reads can be chained with || and stop at the first short one.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool U8(std::uint8_t& v) {
    if (pos_ + 1 > b_.size()) return false;
    v = b_[pos_++];
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (pos_ + 4 > b_.size()) return false;
    v = 0;
    // Widened to unsigned before the shift, because a byte of 128 or more moved up 24 bits would
    // not fit an int.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  bool Bytes(std::size_t n, std::string& s) {
    if (pos_ + n > b_.size()) return false;
    s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  std::size_t remaining() const { return b_.size() - pos_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

}  // namespace

// Returns -1 for an unknown clip or one without frames. For a clip at row 10 with 30 frames at 30
// per second, time 1.5 gives frame 45: looping wraps it to 15, row 25, and otherwise it holds the
// last frame, row 39.
int AnimationBundle::RowAt(int clip, float time) const {
  if (clip < 0 || clip >= static_cast<int>(clips.size())) return -1;
  const AnimationClipInfo& c = clips[static_cast<std::size_t>(clip)];
  if (c.frameCount <= 0) return -1;
  // In double and reduced before the conversion: a long time (or a NaN) must not overflow an int.
  double frame = std::floor(static_cast<double>(std::max(0.0f, time)) * c.framesPerSecond);
  // Written as a negation so that NaN also becomes 0.
  if (!(frame >= 0.0)) frame = 0.0;
  // fmod of infinity is NaN, so an endless time shows a looping clip's first frame.
  if (c.loop) frame = std::isfinite(frame) ? std::fmod(frame, c.frameCount) : 0.0;
  else frame = std::min(frame, static_cast<double>(c.frameCount - 1));
  return c.firstRow + static_cast<int>(frame);
}

// The first match wins when names repeat. The -1 for no match can go straight to RowAt, which
// answers -1 too.
int AnimationBundle::ClipIndex(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::uint8_t> SerializeAnimationBundle(const AnimationBundle& bundle) {
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  PutU32(out, kAnimationBundleVersion);
  PutU32(out, static_cast<std::uint32_t>(bundle.boneCount));
  PutU32(out, static_cast<std::uint32_t>(bundle.clips.size()));
  for (const AnimationClipInfo& c : bundle.clips) {
    // The length is stored in one byte, so a longer name is cut to 255 bytes.
    const std::size_t n = std::min<std::size_t>(c.name.size(), 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), c.name.begin(), c.name.begin() + static_cast<std::ptrdiff_t>(n));
    PutU32(out, static_cast<std::uint32_t>(c.frameCount));
    PutF32(out, c.framesPerSecond);
    out.push_back(c.loop ? 1 : 0);
  }
  for (float f : bundle.matrices) PutF32(out, f);
  return out;
}

// `out` is emptied first and filled only at the very end, so a failure leaves an empty bundle, not
// half of one.
bool ParseAnimationBundle(std::span<const std::uint8_t> bytes, AnimationBundle& out, std::string& error) {
  out = {};
  Reader r(bytes);
  std::string magic;
  std::uint32_t version = 0, bones = 0, clipCount = 0;
  if (!r.Bytes(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0) {
    error = "not an animation bundle";
    return false;
  }
  if (!r.U32(version) || version != kAnimationBundleVersion) {
    error = "unsupported bundle version " + std::to_string(version);
    return false;
  }
  // The counts are checked before they drive the loop and the size sums. No clips is accepted, no
  // bones is not.
  if (!r.U32(bones) || !r.U32(clipCount) || bones == 0 || bones > kMaxAnimationBones ||
      clipCount > kMaxAnimationClips) {
    error = "bad bone or clip count";
    return false;
  }
  AnimationBundle b;
  b.boneCount = static_cast<int>(bones);
  int rows = 0;
  for (std::uint32_t i = 0; i < clipCount; ++i) {
    std::uint8_t len = 0, loop = 0;
    std::uint32_t frames = 0;
    AnimationClipInfo c;
    if (!r.U8(len) || !r.Bytes(len, c.name) || !r.U32(frames) || !r.F32(c.framesPerSecond) || !r.U8(loop)) {
      error = "truncated clip table";
      return false;
    }
    // At least one frame, so RowAt has a last frame to hold.
    if (frames == 0 || frames > kMaxAnimationFrames) {
      error = "clip '" + LogValue(c.name, 80) + "' has " + std::to_string(frames) + " frames (1 to " +
              std::to_string(kMaxAnimationFrames) + ")";
      return false;
    }
    // NaN fails both comparisons.
    if (!(c.framesPerSecond >= kMinAnimationFramesPerSecond && c.framesPerSecond <= kMaxAnimationFramesPerSecond)) {
      error = "clip '" + LogValue(c.name, 80) + "' has a frame rate of " + std::to_string(c.framesPerSecond) + " (" +
              std::to_string(static_cast<int>(kMinAnimationFramesPerSecond)) + " to " +
              std::to_string(static_cast<int>(kMaxAnimationFramesPerSecond)) + ")";
      return false;
    }
    c.frameCount = static_cast<int>(frames);
    c.loop = loop != 0;
    c.firstRow = rows;
    rows += c.frameCount;
    b.clips.push_back(std::move(c));
  }
  // The match must be exact, so both missing and trailing bytes are refused, and this happens
  // before the memory is allocated. 10 rows of 2 bones are 240 floats, 960 bytes.
  const std::size_t floats = static_cast<std::size_t>(rows) * bones * 12;
  if (r.remaining() != floats * 4) {
    error = "pose data has " + std::to_string(r.remaining()) + " bytes, expected " + std::to_string(floats * 4);
    return false;
  }
  b.matrices.resize(floats);
  for (float& f : b.matrices) {
    // The result can be ignored because the size check above guarantees the bytes.
    r.F32(f);
    if (!std::isfinite(f)) {
      error = "pose data holds a non-finite value";
      return false;
    }
  }
  out = std::move(b);
  return true;
}

}  // namespace engine
