// The animation bundle's bytes: any input parses without fault; a bundle that is accepted holds
// values a player can use (every frame time maps to a row of its own clip) and survives being
// written and read back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

#include "engine/render/animation_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::AnimationBundle b;
  std::string error;
  if (!engine::ParseAnimationBundle(std::span<const std::uint8_t>(data, size), b, error)) {
    if (error.empty() || b.boneCount != 0 || !b.clips.empty()) std::abort();
    for (unsigned char c : error)
      if (c < 0x20 || c >= 0x7f) std::abort();  // the reason goes to a log line
    return 0;
  }
  const float times[] = {0.0f,
                         0.5f,
                         1e9f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(),
                         -1.0f};
  for (int i = 0; i < static_cast<int>(b.clips.size()); ++i) {
    const engine::AnimationClipInfo& c = b.clips[static_cast<std::size_t>(i)];
    for (float t : times) {
      const int row = b.RowAt(i, t);
      if (row < c.firstRow || row >= c.firstRow + c.frameCount || row >= b.rows()) std::abort();
    }
    if (!std::isfinite(c.length())) std::abort();
  }
  engine::AnimationBundle back;
  if (!engine::ParseAnimationBundle(engine::SerializeAnimationBundle(b), back, error)) std::abort();
  if (back.boneCount != b.boneCount || back.clips.size() != b.clips.size() || back.matrices != b.matrices) std::abort();
  return 0;
}
