/*
 * Mixes every playing clip into one mono float stream. AudioSource keeps the game's view (clip,
 * volume, start time) and a voice id; the single Mixer owns the device and the voices. Play and
 * PlayOneShot reach Mixer::Start, which opens the device on first need and adds a voice; SDL's
 * audio thread then calls Mix, which advances each voice and drops those that have ended. Id 0
 * means no voice, so the same calls work when no device is open.
 */
#include "engine/platform/audio_source.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/sdl_library.h"

namespace engine {
namespace {

#if defined(__linux__) && !defined(__ANDROID__)
// Takes ALSA's error handler arguments and discards them.
extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

/// ALSA, which SDL loads when no sound server answers, writes a screenful of its own errors to
/// stderr on a machine without a sound card; the "no audio device" line says all of it. The
/// library stays loaded, so SDL's own load of it gets this instance and its quiet handler.
void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&DropAlsaMessage);
}
#else
void QuietAlsa() {}
#endif

// One device, many voices. Voices change under the device lock; the callback runs on SDL's
// audio thread and touches nothing else.
class Mixer {
 public:
  static Mixer& Get() {
    static Mixer m;
    return m;
  }
  ~Mixer() {
    // Closing the device ends the callbacks, and this body runs before voices_ is destroyed, so
    // Mix cannot meet a dead list.
    if (device_) sdl_->CloseAudioDevice(device_);
  }

  bool enabled = true;

  bool Open() {
    if (device_) return true;
    // One attempt per run, so a machine without sound logs once. Being disabled does not use up
    // the attempt.
    if (tried_ || !enabled) return false;
    tried_ = true;
    std::string why;
    sdl_ = SdlLibrary::Get(why);
    if (!sdl_) {
      Log::Warning("no audio device, sound is silent: " + why);
      return false;
    }
    // Must come before SDL starts its audio, which is when ALSA would print.
    QuietAlsa();
    if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("no audio device, sound is silent: ") + sdl_->GetError());
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Mixer::Callback;
    want.userdata = this;
    // The last 0 allows no format changes: SDL converts for the hardware, and Mix can rely on
    // 44100 Hz mono float.
    device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      Log::Warning(std::string("no audio device, sound is silent: ") + sdl_->GetError());
      return false;
    }
    // SDL opens devices paused; without this the callback would never run.
    sdl_->PauseAudioDevice(device_, 0);
    return true;
  }
  bool open() const { return device_ != 0; }

  int Start(const AudioClipRef& clip, float gain, bool loop) {
    // Open comes last, so a missing or empty clip does not open the device.
    if (!clip || clip->frameCount() == 0 || !Open()) return 0;
    // Made before the lock is taken, so slow generation does not hold up the audio thread either.
    clip->samples();  // a procedural clip is made here, not on the audio thread
    sdl_->LockAudioDevice(device_);
    const int id = nextId_++;
    voices_.push_back({id, clip, 0.0, gain, loop});
    sdl_->UnlockAudioDevice(device_);
    return id;
  }
  void SetGain(int id, float gain) {
    if (!device_ || !id) return;
    sdl_->LockAudioDevice(device_);
    for (Voice& v : voices_)
      if (v.id == id) v.gain = gain;
    sdl_->UnlockAudioDevice(device_);
  }
  void Stop(int id) {
    if (!device_ || !id) return;
    sdl_->LockAudioDevice(device_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
    sdl_->UnlockAudioDevice(device_);
  }

 private:
  static constexpr int kRate = 44100;
  struct Voice {
    int id;
    // Shares ownership, so a clip lives on while it plays even if its source lets go of it.
    AudioClipRef clip;
    double pos;  // in clip samples
    float gain;
    bool loop;
  };

  static void Callback(void* self, Uint8* stream, int len) {
    // len is in bytes and a float is 4, so 4096 bytes are 1024 samples.
    static_cast<Mixer*>(self)->Mix(reinterpret_cast<float*>(stream), len / 4);
  }

  void Mix(float* out, int n) {
    // SDL does not clear the buffer, and the voices below add to it.
    std::fill(out, out + n, 0.0f);
    for (Voice& v : voices_) {
      const auto& s = v.clip->samples();
      // A 22050 Hz clip advances 0.5 per output sample, so each of its samples is used twice.
      const double step = static_cast<double>(v.clip->sampleRate) / kRate;
      for (int i = 0; i < n; ++i) {
        if (v.pos >= static_cast<double>(s.size())) {
          if (!v.loop) break;
          // Subtracting the length instead of resetting to 0 keeps the fraction, so the loop stays
          // in time.
          v.pos -= static_cast<double>(s.size());
        }
        out[i] += s[static_cast<std::size_t>(v.pos)] * v.gain;
        v.pos += step;
      }
    }
    // SDL holds the device lock during the callback, so erasing here cannot clash with Start or
    // Stop.
    std::erase_if(voices_,
                  [](const Voice& v) { return !v.loop && v.pos >= static_cast<double>(v.clip->frameCount()); });
    // Voices are summed at full level, so the total can pass the range: 0.8 + 0.7 is cut to 1.
    for (int i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  const SdlLibrary* sdl_ = nullptr;  // set by the first Open, before any device
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  int nextId_ = 1;
  std::vector<Voice> voices_;
};

}  // namespace

void AudioSource::SetOutputEnabled(bool on) { Mixer::Get().enabled = on; }
bool AudioSource::outputOpen() { return Mixer::Get().open(); }

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Mixer::Get().SetGain(voice_, volume_);
}

void AudioSource::Play() {
  // Ends the previous voice first; otherwise its id would be overwritten and a loop could no
  // longer be stopped.
  Stop();
  if (!clip) return;
  // Set whether or not a voice starts, so game logic that asks isPlaying behaves the same without
  // sound.
  playing_ = true;
  startedAt_ = static_cast<float>(Time::realtimeSinceStartup());
  voice_ = Mixer::Get().Start(clip, volume_, loop);
}

void AudioSource::Stop() {
  Mixer::Get().Stop(voice_);
  voice_ = 0;
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  // Judged by the clock, not by the mixer: a 0.15 s clip counts as playing for 0.15 s of real
  // time, and a loop until Stop.
  return loop || static_cast<float>(Time::realtimeSinceStartup()) - startedAt_ < clip->length();
}

void AudioSource::PlayOneShot(const AudioClipRef& shot, float volumeScale) {
  // The voice id is not kept, so Stop and later volume changes leave a one-shot alone.
  Mixer::Get().Start(shot, std::clamp(volume_ * volumeScale, 0.0f, 1.0f), false);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
