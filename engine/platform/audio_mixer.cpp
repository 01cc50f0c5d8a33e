/*
 * Plays clips through a fixed array of voices, where an id of 0 marks a free one. Start fills a
 * voice, Mix reads and advances it, and either Stop or the end of a one-shot frees it. Nothing
 * here locks, so a caller that mixes on another thread must keep these calls apart.
 */
#include "engine/platform/audio_mixer.h"

#include <algorithm>

namespace engine {

int AudioMixer::Start(const AudioClipRef& clip, float gain, float pitch, bool loop) {
  if (!clip || clip->frameCount() == 0 || clip->sampleRate <= 0) return 0;
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.id == 0) {
      slot = &v;
      break;
    }
    // Reached while no free voice has been found: remembers the one-shot with the lowest start
    // number, and a free voice further on still wins.
    if (!v.loop && (!slot || v.started < slot->started)) slot = &v;
  }
  if (!slot) return 0;
  const std::vector<float>& samples = clip->samples();  // a procedural clip is made here, not in Mix
  slot->clip = clip;
  // The raw pointer stays valid because the voice holds the clip, whose samples do not change once
  // made.
  slot->samples = samples.data();
  slot->length = static_cast<double>(samples.size());
  slot->pos = 0;
  slot->step = std::clamp(pitch, kMinPitch, kMaxPitch);
  slot->gain = std::clamp(gain, 0.0f, 1.0f);
  slot->loop = loop;
  slot->started = ++starts_;
  slot->id = nextId_++;
  if (nextId_ <= 0) nextId_ = 1;
  return slot->id;
}

AudioMixer::Voice* AudioMixer::Find(int id) {
  // Free voices carry id 0, so a search for 0 would match one of them.
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}
const AudioMixer::Voice* AudioMixer::Find(int id) const { return const_cast<AudioMixer*>(this)->Find(id); }

void AudioMixer::SetGain(int id, float gain) {
  if (Voice* v = Find(id)) v->gain = std::clamp(gain, 0.0f, 1.0f);
}

void AudioMixer::Stop(int id) {
  if (Voice* v = Find(id)) v->id = 0;
}

bool AudioMixer::Playing(int id) const { return Find(id) != nullptr; }

int AudioMixer::playingVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void AudioMixer::SetMasterGain(float gain) { master_ = std::clamp(gain, 0.0f, 1.0f); }

void AudioMixer::Mix(float* out, int frames, int outRate) {
  if (frames <= 0) return;
  std::fill(out, out + frames, 0.0f);
  if (outRate <= 0) return;
  for (Voice& v : voices_) {
    if (v.id == 0) continue;
    // Clip samples per output sample: a 22050 Hz clip at pitch 1 into 44100 Hz moves 0.5 each
    // time.
    const double step = v.step * static_cast<double>(v.clip->sampleRate) / outRate;
    const float gain = v.gain * master_;
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= v.length) {
        if (!v.loop) {
          v.id = 0;
          break;
        }
        v.pos -= v.length;
      }
      // Linear between neighbours: a pitched voice steps between the clip's samples.
      const auto at = static_cast<std::size_t>(v.pos);
      // The last sample blends towards the first in a loop and towards silence in a one-shot.
      const double next =
          at + 1 < static_cast<std::size_t>(v.length) ? v.samples[at + 1] : (v.loop ? v.samples[0] : 0.0);
      const double frac = v.pos - static_cast<double>(at);
      out[i] += static_cast<float>(v.samples[at] + (next - v.samples[at]) * frac) * gain;
      v.pos += step;
    }
    // Frees a one-shot that ended exactly with this block, so Playing is false now and not one Mix
    // later.
    if (v.id != 0 && !v.loop && v.pos >= v.length) v.id = 0;
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
