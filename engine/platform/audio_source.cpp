#include "engine/platform/audio_source.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/platform/audio_mixer.h"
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

// One device fed by the engine's mixer. Mixer calls from the game take the device lock; the
// callback runs on SDL's audio thread and touches nothing but the mixer.
class Device {
 public:
  static Device& Get() {
    static Device d;
    return d;
  }
  ~Device() {
    if (device_) sdl_->CloseAudioDevice(device_);
  }

  bool enabled = true;

  bool Open() {
    if (device_) return true;
    if (tried_ || !enabled) return false;
    tried_ = true;
    std::string why;
    sdl_ = SdlLibrary::Get(why);
    if (!sdl_) {
      Log::Warning("no audio device, sound is silent: " + why);
      return false;
    }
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
    want.callback = &Device::Callback;
    want.userdata = this;
    device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      Log::Warning(std::string("no audio device, sound is silent: ") + sdl_->GetError());
      return false;
    }
    sdl_->PauseAudioDevice(device_, 0);
    return true;
  }
  bool open() const { return device_ != 0; }

  int Start(const AudioClipRef& clip, float gain, float pitch, bool loop) {
    if (!clip || clip->frameCount() == 0 || !Open()) return 0;
    clip->samples();  // a procedural clip is made here, outside the lock
    const Locked lock(*this);
    return mixer_.Start(clip, gain, pitch, loop);
  }
  void SetGain(int id, float gain) {
    if (!device_ || !id) return;
    const Locked lock(*this);
    mixer_.SetGain(id, gain);
  }
  void Stop(int id) {
    if (!device_ || !id) return;
    const Locked lock(*this);
    mixer_.Stop(id);
  }
  void SetMasterGain(float gain) {
    if (!device_) {
      mixer_.SetMasterGain(gain);
      return;
    }
    const Locked lock(*this);
    mixer_.SetMasterGain(gain);
  }
  float masterGain() const { return mixer_.masterGain(); }

 private:
  static constexpr int kRate = 44100;
  struct Locked {
    explicit Locked(Device& d) : d(d) { d.sdl_->LockAudioDevice(d.device_); }
    ~Locked() { d.sdl_->UnlockAudioDevice(d.device_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    Device& d;
  };

  static void Callback(void* self, Uint8* stream, int len) {
    static_cast<Device*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream), len / 4, kRate);
  }

  const SdlLibrary* sdl_ = nullptr;  // set by the first Open, before any device
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  AudioMixer mixer_;
};

// Every new engine (a session, a test) starts heard.
StaticReset staticsReset{[] { Device::Get().SetMasterGain(1); }};

}  // namespace

void AudioSource::SetOutputEnabled(bool on) { Device::Get().enabled = on; }
void AudioSource::Preload(const AudioClipRef& clip) {
  if (clip && Device::Get().enabled) clip->samples();
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Device::Get().SetGain(voice_, volume_);
}

void AudioSource::Play() {
  Stop();
  if (!clip) return;
  playing_ = true;
  startedAt_ = static_cast<float>(Time::realtimeSinceStartup());
  voice_ = Device::Get().Start(clip, volume_, 1.0f, loop);
}

void AudioSource::Stop() {
  Device::Get().Stop(voice_);
  voice_ = 0;
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  // Judged by the clock, not by the mixer: a 0.15 s clip counts as playing for 0.15 s of real
  // time, and a loop until Stop.
  return loop || static_cast<float>(Time::realtimeSinceStartup()) - startedAt_ < clip->length();
}

void AudioSource::PlayOneShot(const AudioClipRef& shot, float volumeScale, float pitch) {
  Device::Get().Start(shot, std::clamp(volume_ * volumeScale, 0.0f, 1.0f), pitch, false);
}

void AudioSource::SetMuted(bool muted) { Device::Get().SetMasterGain(muted ? 0.0f : 1.0f); }
bool AudioSource::muted() { return Device::Get().masterGain() == 0.0f; }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
