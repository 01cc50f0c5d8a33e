// A sound in memory: mono float samples at a sample rate. Made procedurally (the city
// ambience, the match's effects) or read from a WAV file. A procedural clip makes its samples when
// they are first asked for: a run without sound (headless) never pays for them.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  /// Writes a procedural clip's `frames` samples, at the first call of samples().
  using Maker = void (*)(std::vector<float>& out, int frames, int sampleRate);
  AudioClip() = default;
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, int frames, Maker make);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  std::string name;
  int sampleRate = 22050;

  /// -1 .. 1; made at the first call (from any thread) for a procedural clip.
  const std::vector<float>& samples() const;
  std::size_t frameCount() const { return frames_; }
  float length() const { return sampleRate > 0 ? static_cast<float>(frames_) / sampleRate : 0.0f; }

  /// A soft city hum that loops without a seam (4 s).
  static std::shared_ptr<const AudioClip> Ambience();
  /// A short rising blip for a person joining a group.
  static std::shared_ptr<const AudioClip> Join();
  /// A quick two-note swoop for members taken from a rival.
  static std::shared_ptr<const AudioClip> Takeover();
  /// A low thump under a bright crack for a leader killed.
  static std::shared_ptr<const AudioClip> Kill();
  /// A falling, buzzing tone for the player's leader caught.
  static std::shared_ptr<const AudioClip> Caught();
  /// A bright three-note chime for taking the lead.
  static std::shared_ptr<const AudioClip> Lead();
  /// A short fanfare of four rising notes for a size milestone.
  static std::shared_ptr<const AudioClip> Milestone();
  /// A WAV file (8- or 16-bit PCM or float, any channel count, mixed to mono). Null and one log
  /// line when missing or damaged.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path);
  /// A sound file larger than this is refused unread.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;

 private:
  std::size_t frames_ = 0;
  Maker make_ = nullptr;
  mutable std::once_flag made_;
  mutable std::vector<float> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
