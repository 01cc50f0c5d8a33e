// The engine's mixer: a fixed set of voices, each a clip played at a gain and a pitch, summed
// into one mono stream under a master gain. It knows nothing of devices: the audio source
// feeds an SDL device from it under the device's lock, and tests call Mix directly. Starting,
// changing and mixing voices never allocates: a full mixer takes the voice of its oldest
// one-shot, or refuses the sound when every voice loops.
#pragma once

#include <array>

#include "engine/platform/audio_clip.h"

namespace engine {

class AudioMixer {
 public:
  /// Voices at once. [Limit: a sound beyond them takes the oldest one-shot's voice]
  static constexpr int kVoices = 24;
  /// Pitch is clamped to this range: 0.25 is two octaves down, 4 two up.
  static constexpr float kMinPitch = 0.25f;
  static constexpr float kMaxPitch = 4.0f;

  /// Starts `clip` at `gain` (0..1) and `pitch` (a rate factor: 2 is an octave up and half as
  /// long); returns the voice's id, 0 when the clip is empty or every voice loops.
  int Start(const AudioClipRef& clip, float gain, float pitch = 1.0f, bool loop = false);
  /// A voice that has ended or was taken keeps its id unused: these calls then do nothing.
  void SetGain(int id, float gain);
  void Stop(int id);
  bool Playing(int id) const;
  int playingVoices() const;

  /// Scales everything, at once: 0 silences the mixer without stopping its voices.
  void SetMasterGain(float gain);
  float masterGain() const { return master_; }

  /// Writes `frames` samples at `outRate` into `out`, clamped to -1..1, and advances every voice.
  void Mix(float* out, int frames, int outRate);

 private:
  struct Voice {
    // Kept after the voice ends, until the next Start reuses the voice: the audio thread never
    // lets go of the last reference to a clip.
    AudioClipRef clip;
    const float* samples = nullptr;
    double length = 0;  // in clip samples
    double pos = 0;
    double step = 1;  // clip samples per clip-rate sample: the pitch
    float gain = 0;
    bool loop = false;
    int id = 0;            // 0: free
    unsigned started = 0;  // the order of starts, to find the oldest
  };
  Voice* Find(int id);
  const Voice* Find(int id) const;

  std::array<Voice, kVoices> voices_{};
  float master_ = 1.0f;
  int nextId_ = 1;
  unsigned starts_ = 0;
};

}  // namespace engine
