/*
 * Synthesizes the game's sounds sample by sample and decodes WAV files into the same mono float
 * form. The named factories hold one shared clip apiece, built with only a frame count and a maker
 * function; the first samples() call sizes the buffer and runs the maker once. LoadWav takes the
 * other constructor, which has its samples from the start and no maker. Makers of sweeping tones
 * add up a phase from sample to sample, while the chimes compute their notes directly from the
 * time in seconds.
 */
#include "engine/platform/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/platform/sdl_library.h"

namespace engine {

// frames_ is declared before samples_, so made.size() is read before the vector is moved away;
// swapping those members would make the count 0. make_ stays null, which lets samples() return at
// once.
AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> made)
    : name(std::move(clipName)), sampleRate(rate), frames_(made.size()), samples_(std::move(made)) {}

// A negative count becomes 0 here, since casting it to size_t would give a huge length.
// frameCount() and length() are right before any sample exists.
AudioClip::AudioClip(std::string clipName, int rate, int frames, Maker make)
    : name(std::move(clipName)),
      sampleRate(rate),
      frames_(frames > 0 ? static_cast<std::size_t>(frames) : 0),
      make_(make) {}

const std::vector<float>& AudioClip::samples() const {
  // make_ is not changed after construction, so testing it needs no lock. Threads arriving
  // together wait in call_once until the maker has finished, and later calls return the same
  // unchanged vector.
  if (make_)
    std::call_once(made_, [this] {
      samples_.resize(frames_);
      make_(samples_, static_cast<int>(frames_), sampleRate);
    });
  return samples_;
}

namespace {

void MakeAmbience(std::vector<float>& out, int n, int sampleRate) {
  // Every tone has a whole number of cycles in 4 s and the noise is cross-faded into its own
  // start, so the loop point cannot be heard.
  const float tones[] = {55.0f, 82.5f, 110.0f, 165.0f};
  const float gains[] = {0.10f, 0.06f, 0.05f, 0.02f};
  // A fixed seed makes the noise the same on every run.
  std::uint32_t seed = 12345u;
  float brown = 0;
  std::vector<float> noise(static_cast<std::size_t>(n));
  for (float& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits, 0 to 16777215, fit a float exactly; dividing by 2^23 and subtracting 1 maps
    // them to -1 up to just under 1.
    const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    // A leaky sum: 98.5% of the last value stays, which smooths the white noise into a low rumble
    // and keeps it from wandering off, within 0.03 / 0.015 = 2 at the most.
    brown = brown * 0.985f + white * 0.03f;
    v = brown;
  }
  const int fade = sampleRate / 2;
  // Each sine turns as a unit phasor rotated once a sample (in double, so that 4 s of turns do
  // not drift): five multiplications a sample instead of five sines, at every start.
  const double rates[] = {tones[0], tones[1], tones[2], tones[3], 0.25};
  double re[5], im[5], stepRe[5], stepIm[5];
  for (int k = 0; k < 5; ++k) {
    const double w = 2 * 3.14159265358979323846 * rates[k] / sampleRate;
    re[k] = 1;
    im[k] = 0;
    stepRe[k] = std::cos(w);
    stepIm[k] = std::sin(w);
  }
  for (int i = 0; i < n; ++i) {
    float s = 0;
    for (int k = 0; k < 4; ++k) s += gains[k] * static_cast<float>(im[k]);
    // The fifth phasor is a slow swell at 0.25 Hz that moves the level of the tones between 0.5
    // and 1.
    s *= 0.75f + 0.25f * static_cast<float>(im[4]);
    for (int k = 0; k < 5; ++k) {
      // The new real part waits in r because the imaginary part still needs the old one.
      const double r = re[k] * stepRe[k] - im[k] * stepIm[k];
      im[k] = re[k] * stepIm[k] + im[k] * stepRe[k];
      re[k] = r;
    }
    float nz = noise[static_cast<std::size_t>(i)];
    if (i < fade) {
      const float w = static_cast<float>(i) / fade;
      nz = nz * w + noise[static_cast<std::size_t>(n - fade + i)] * (1 - w);
    }
    out[static_cast<std::size_t>(i)] = s + nz * 0.6f;
  }
}

void MakeJoin(std::vector<float>& out, int n, int sampleRate) {
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / n;
    const float f = 660.0f * std::pow(2.0f, t);  // up an octave
    // The phase is summed because the pitch changes: multiplying the current frequency by the
    // elapsed time would bend the sweep away from f.
    phase += 2 * mathf::kPi * f / sampleRate;
    // t is a fraction of the clip, so the attack takes its first 1/40, and the fall reaches e^-5,
    // under 1%, by the end.
    const float env = std::min(1.0f, t * 40.0f) * std::exp(-5.0f * t);
    out[static_cast<std::size_t>(i)] = 0.35f * env * (std::sin(phase) + 0.3f * std::sin(2 * phase));
  }
}

/// A plucked note: a sine with a soft second harmonic, a click-free attack and an exponential
/// fall; `decay` per second.
float Pluck(float t, float freq, float decay) {
  // Arpeggio and MakeKill delay a note by passing a time before its start. Without this return the
  // envelope would be negative there and grow the further back t lies.
  if (t < 0) return 0;
  const float env = std::min(1.0f, t * 400.0f) * std::exp(-decay * t);
  const float w = 2 * mathf::kPi * freq * t;
  return env * (std::sin(w) + 0.25f * std::sin(2 * w));
}

/// Notes one after another, each `gap` seconds after the last, ringing on under the next.
float Arpeggio(float t, const float* notes, int count, float gap, float decay) {
  float s = 0;
  for (int k = 0; k < count; ++k) s += Pluck(t - gap * static_cast<float>(k), notes[k], decay);
  return s;
}

void MakeTakeover(std::vector<float>& out, int n, int sampleRate) {
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    // t runs over the clip from 0 to 1, not in seconds. Both branches of the sweep give 320 Hz at
    // 0.4, so the pitch turns without a jump: 520 at the start, 420 at 0.2, 670 at 0.7, near 1020
    // at the end.
    const float t = static_cast<float>(i) / n;
    // Down then up again: something pulled away and claimed.
    const float f = t < 0.4f ? 520.0f - 200.0f * (t / 0.4f) : 320.0f + 700.0f * ((t - 0.4f) / 0.6f);
    phase += 2 * mathf::kPi * f / sampleRate;
    const float env = std::min(1.0f, t * 30.0f) * (1.0f - t);
    const float square = std::sin(phase) > 0 ? 1.0f : -1.0f;
    out[static_cast<std::size_t>(i)] = 0.22f * env * (0.7f * std::sin(phase) + 0.3f * square);
  }
}

void MakeKill(std::vector<float>& out, int n, int sampleRate) {
  std::uint32_t seed = 777u;
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    // Seconds here, so the decay rates hold whatever the clip's length. After 0.1 s the crack is
    // down to about 5% and the thump to about 50%, which leaves the drum sounding under the ring
    // that enters at 0.04 s.
    const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
    const float f = 140.0f * std::exp(-6.0f * t) + 45.0f;  // a drum's falling pitch
    phase += 2 * mathf::kPi * f / sampleRate;
    seed = seed * 1664525u + 1013904223u;
    const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    const float thump = std::sin(phase) * std::exp(-7.0f * t);
    const float crack = white * std::exp(-30.0f * t);
    const float ring = Pluck(t - 0.04f, 1320.0f, 9.0f);
    out[static_cast<std::size_t>(i)] = std::clamp(0.55f * thump + 0.25f * crack + 0.12f * ring, -1.0f, 1.0f);
  }
}

void MakeCaught(std::vector<float>& out, int n, int sampleRate) {
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / n;
    const float f = 440.0f * std::pow(0.5f, 1.2f * t);  // sinking more than an octave
    phase += 2 * mathf::kPi * f / sampleRate;
    const float buzz = std::sin(phase) + 0.4f * std::sin(3 * phase) + 0.2f * std::sin(5 * phase);
    // Seven wobbles per clip, not per second: over the 0.7 s that Caught asks for, that is 10 Hz.
    const float wobble = 0.8f + 0.2f * std::sin(2 * mathf::kPi * 7.0f * t);
    const float env = std::min(1.0f, t * 25.0f) * (1.0f - t);
    out[static_cast<std::size_t>(i)] = 0.22f * env * wobble * buzz;
  }
}

void MakeLead(std::vector<float>& out, int n, int sampleRate) {
  const float notes[] = {784.0f, 988.0f, 1319.0f};  // G, B, E: bright and open
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
    // The notes start at 0, 0.07 and 0.14 s and overlap. Pluck peaks below 1.25, so even three at
    // once stay under 0.18 * 3.75 = 0.675 and need no clamp.
    out[static_cast<std::size_t>(i)] = 0.18f * Arpeggio(t, notes, 3, 0.07f, 7.0f);
  }
}

void MakeMilestone(std::vector<float>& out, int n, int sampleRate) {
  const float notes[] = {523.0f, 659.0f, 784.0f, 1047.0f};  // C major, up to the octave
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
    out[static_cast<std::size_t>(i)] = 0.16f * Arpeggio(t, notes, 4, 0.09f, 4.5f);
  }
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Takeover() {
  // The static is built once even if threads race to it, and later callers share its samples.
  // Multiplying before dividing matters in integers: 22050 * 22 / 100 is 4851 frames, or 0.22 s,
  // while 22 / 100 alone would be 0.
  static const auto clip = std::make_shared<const AudioClip>("Takeover", 22050, 22050 * 22 / 100, &MakeTakeover);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Kill() {
  static const auto clip = std::make_shared<const AudioClip>("Kill", 22050, 22050 * 45 / 100, &MakeKill);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Caught() {
  static const auto clip = std::make_shared<const AudioClip>("Caught", 22050, 22050 * 7 / 10, &MakeCaught);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Lead() {
  static const auto clip = std::make_shared<const AudioClip>("Lead", 22050, 22050 * 55 / 100, &MakeLead);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Milestone() {
  static const auto clip = std::make_shared<const AudioClip>("Milestone", 22050, 22050 * 8 / 10, &MakeMilestone);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Ambience() {
  // The tones depend on this length: in 4 s, 82.5 Hz makes 330 cycles and the swell exactly 1, but
  // 3 s would cut them at 247.5 and 0.75.
  static const auto clip = std::make_shared<const AudioClip>("Ambience", 22050, 22050 * 4, &MakeAmbience);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Join() {
  static const auto clip = std::make_shared<const AudioClip>("Join", 22050, 22050 * 15 / 100, &MakeJoin);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path) {
  // Read by us first: only a regular file of a bounded size, never a FIFO that would block.
  std::string file;
  const FileReadResult read = ReadSmallFile(path, kMaxFileBytes, file);
  if (!read.ok()) {
    Log::Warning("sound " + path + " " + read.reason);
    return nullptr;
  }
  std::string why;
  const SdlLibrary* sdl = SdlLibrary::Get(why);
  if (!sdl) {
    Log::Warning("sound " + path + " could not be read: " + why);
    return nullptr;
  }
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // SDL reads straight from the string's memory, so file must outlive the load. The size fits an
  // int because ReadSmallFile was given the 64 MiB limit.
  SDL_RWops* rw = sdl->RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw || !sdl->LoadWAV_RW(rw, /*freesrc=*/1, &wav, &buf, &len)) {
    Log::Warning("sound " + path + " could not be read: " + sdl->GetError());
    return nullptr;
  }
  const int channels = wav.channels > 0 ? wav.channels : 1;
  const int bytes = SDL_AUDIO_BITSIZE(wav.format) / 8;
  // Integer division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
  const std::size_t frames = bytes > 0 ? len / static_cast<Uint32>(bytes * channels) : 0;
  std::vector<float> samples(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int ch = 0; ch < channels; ++ch) {
      const Uint8* p = buf + (f * channels + static_cast<std::size_t>(ch)) * bytes;
      float v = 0;
      // 16-bit samples are joined low byte first and the cast restores the sign: bytes 0x00 0xC0
      // become -16384, or -0.5. 8-bit samples are unsigned around 128, so 0 becomes -1.
      if (SDL_AUDIO_ISFLOAT(wav.format) && bytes == 4) v = *reinterpret_cast<const float*>(p);
      else if (bytes == 2) v = static_cast<float>(static_cast<Sint16>(p[0] | (p[1] << 8))) / 32768.0f;
      else if (bytes == 1) v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
      sum += v;
    }
    // The average, not the sum, keeps a mix of full-scale channels within -1..1.
    samples[f] = sum / channels;
  }
  sdl->FreeWAV(buf);
  return std::make_shared<const AudioClip>(path, wav.freq, std::move(samples));
}

}  // namespace engine
