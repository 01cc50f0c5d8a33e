// A sound in memory: mono float samples at a sample rate. Made procedurally (the city
// ambience, the join blip) or read from a WAV file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  std::string name;
  int sampleRate = 22050;
  std::vector<float> samples;  // -1 .. 1

  float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }

  /// A soft city hum that loops without a seam (4 s).
  static std::shared_ptr<const AudioClip> Ambience();
  /// A short rising blip for a person joining a group.
  static std::shared_ptr<const AudioClip> Join();
  /// A WAV file (8- or 16-bit PCM or float, any channel count, mixed to mono). Null and one log
  /// line when missing or damaged.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path);
  /// A sound file larger than this is refused unread.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
