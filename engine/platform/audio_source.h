// Plays a clip from an object, at a volume the game can switch (the menu's sound button sets it
// to 0 or 1). All sources mix through the engine's mixer (audio_mixer.h) into one SDL audio
// device, opened on the first Play; without a device everything keeps its state and stays
// silent, after one log line.
#pragma once

#include "engine/core/component.h"
#include "engine/platform/audio_clip.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  bool loop = false;
  /// Plays `clip` when the component is enabled.
  bool playOnAwake = true;

  float volume() const { return volume_; }
  /// Clamped to 0..1; applies to what is playing at once.
  void SetVolume(float volume);

  void Play();
  void Stop();
  bool isPlaying() const;
  /// Plays `clip` once over whatever plays, at volume() x volumeScale, `pitch` times as fast
  /// (2: an octave up).
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f, float pitch = 1.0f);

  /// Silences every source at once, or lets them be heard again; what plays keeps playing.
  static void SetMuted(bool muted);
  static bool muted();

  /// Whether sources reach a device at all; headless runs turn it off before anything plays.
  static void SetOutputEnabled(bool on);
  /// Makes a procedural clip's samples now when sound may reach a device, so that its first
  /// play allocates nothing; without output, nothing.
  static void Preload(const AudioClipRef& clip);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float volume_ = 1.0f;
  int voice_ = 0;  // the mixer's voice for clip, 0 for none
  bool playing_ = false;
  float startedAt_ = 0;
};

}  // namespace engine
