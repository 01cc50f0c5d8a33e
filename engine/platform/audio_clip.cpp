/*
 * Holds mono sound whose samples are either given at construction or written later by a Maker.
 * Ambience and Join each keep one shared clip that stores only a length and a function; samples()
 * runs that function once, on first use. LoadWav instead decodes at once: it reads the file into
 * memory, lets SDL parse it, averages the channels and passes the finished samples to the
 * constructor.
 */
#include "engine/platform/audio_clip.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/platform/sdl_library.h"

namespace engine {

AudioClip::AudioClip(std::string clipName, int rate, std::vector<float> made)
    : name(std::move(clipName)), sampleRate(rate), frames_(made.size()), samples_(std::move(made)) {}

// The frame count is fixed here, so frameCount() and length() work without making the samples. A
// negative count becomes 0.
AudioClip::AudioClip(std::string clipName, int rate, int frames, Maker make)
    : name(std::move(clipName)),
      sampleRate(rate),
      frames_(frames > 0 ? static_cast<std::size_t>(frames) : 0),
      make_(make) {}

const std::vector<float>& AudioClip::samples() const {
  if (make_)
    std::call_once(made_, [this] {
      // Makers write by index and never grow the vector, so it must have its full size first.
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
  std::uint32_t seed = 12345u;
  float brown = 0;
  std::vector<float> noise(static_cast<std::size_t>(n));
  for (float& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    // The shift keeps 24 bits, 0 to 16777215; dividing by 2^23 and subtracting 1 gives -1 up to
    // just under 1.
    const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    // A leaky running sum: each sample keeps 98.5% of the last value, which softens the white
    // noise into a rumble.
    brown = brown * 0.985f + white * 0.03f;
    v = brown;
  }
  const int fade = sampleRate / 2;
  // Each sine turns as a unit phasor rotated once a sample (in double, so that 4 s of turns do
  // not drift): five multiplications a sample instead of five sines, at every start.
  const double rates[] = {tones[0], tones[1], tones[2], tones[3], 0.25};
  double re[5], im[5], stepRe[5], stepIm[5];
  for (int k = 0; k < 5; ++k) {
    // The turn per sample in radians: 110 Hz at 22050 samples a second is about 0.0313.
    const double w = 2 * 3.14159265358979323846 * rates[k] / sampleRate;
    re[k] = 1;
    im[k] = 0;
    stepRe[k] = std::cos(w);
    stepIm[k] = std::sin(w);
  }
  for (int i = 0; i < n; ++i) {
    float s = 0;
    for (int k = 0; k < 4; ++k) s += gains[k] * static_cast<float>(im[k]);
    // The fifth phasor is a slow swell, not a tone: its -1..1 moves the hum's level between 0.5
    // and 1, once in 4 s.
    s *= 0.75f + 0.25f * static_cast<float>(im[4]);
    for (int k = 0; k < 5; ++k) {
      // Held in r because the next line still needs the old real part.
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
    // The phase is summed step by step because the pitch keeps changing; multiplying the current
    // pitch by the elapsed time would bend the glide.
    phase += 2 * mathf::kPi * f / sampleRate;
    // The ramp reaches full at t = 1/40, about 4 ms into the blip, which avoids a click; the decay
    // leaves under 1% at the end.
    const float env = std::min(1.0f, t * 40.0f) * std::exp(-5.0f * t);
    out[static_cast<std::size_t>(i)] = 0.35f * env * (std::sin(phase) + 0.3f * std::sin(2 * phase));
  }
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Ambience() {
  static const auto clip = std::make_shared<const AudioClip>("Ambience", 22050, 22050 * 4, &MakeAmbience);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Join() {
  // Multiplying before dividing keeps the integer result: 330750 / 100 is 3307 frames, about 0.15
  // s, while 15 / 100 alone would be 0.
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
  // SDL reads straight from this memory without copying it, so file must outlive the load. The
  // size limit keeps the cast to int in range.
  SDL_RWops* rw = sdl->RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw || !sdl->LoadWAV_RW(rw, /*freesrc=*/1, &wav, &buf, &len)) {
    Log::Warning("sound " + path + " could not be read: " + sdl->GetError());
    return nullptr;
  }
  const int channels = wav.channels > 0 ? wav.channels : 1;
  const int bytes = SDL_AUDIO_BITSIZE(wav.format) / 8;
  // Integer division drops an incomplete last frame: 4002 bytes of 16-bit stereo give 1000 frames.
  const std::size_t frames = bytes > 0 ? len / static_cast<Uint32>(bytes * channels) : 0;
  std::vector<float> samples(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int ch = 0; ch < channels; ++ch) {
      // Channels are interleaved, so frame f starts at f * channels samples.
      const Uint8* p = buf + (f * channels + static_cast<std::size_t>(ch)) * bytes;
      float v = 0;
      if (SDL_AUDIO_ISFLOAT(wav.format) && bytes == 4) v = *reinterpret_cast<const float*>(p);
      else if (bytes == 2) v = static_cast<float>(static_cast<Sint16>(p[0] | (p[1] << 8))) / 32768.0f;
      else if (bytes == 1) v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
      sum += v;
    }
    // The average, not the sum, keeps two full-scale channels within -1..1.
    samples[f] = sum / channels;
  }
  sdl->FreeWAV(buf);
  return std::make_shared<const AudioClip>(path, wav.freq, std::move(samples));
}

}  // namespace engine
