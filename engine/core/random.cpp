#include "engine/core/random.h"

#include <cassert>

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

/// FNV-1a: a name's part of its stream's seed.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

struct Streams {
  std::uint64_t seed = 0;
  // Fixed slots: a service's first draw allocates nothing.
  struct Named {
    std::uint64_t name = 0;
    bool used = false;
    RandomStream stream;
  };
  Named named[Random::kMaxStreams];
  RandomStream overflow;
};

Streams& S() {
  static Streams s;
  return s;
}

}  // namespace

void RandomStream::Seed(std::uint64_t seed) {
  for (auto& s : state_) s = SplitMix(seed);
}

std::uint64_t RandomStream::Next() {
  std::uint64_t* s = state_;
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int RandomStream::Range(int min, int max) {
  if (max <= min) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection keeps the result uniform for spans that do not divide 2^64.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = Next();
  while (r >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float RandomStream::Range(float min, float max) {
  // 24 random bits over 2^24 - 1 steps reach both ends exactly.
  const float t = static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * t;
}

RandomStream Random::StartState() {
  // The state before any InitState, as it has always been.
  RandomStream r;
  const std::uint64_t start[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                                  0x2545F4914F6CDD1Dull};
  for (int i = 0; i < 4; ++i) r.state_[i] = start[i];
  return r;
}

RandomStream Random::match_ = Random::StartState();

void Random::InitState(std::uint64_t seed) {
  Streams& s = S();
  match_.Seed(seed);
  s.seed = seed;
  // Each service starts again from the new seed at its next draw.
  for (auto& n : s.named) n.used = false;
}

int Random::Range(int min, int max) { return match_.Range(min, max); }
float Random::Range(float min, float max) { return match_.Range(min, max); }

RandomStream& Random::Stream(std::string_view name) {
  Streams& s = S();
  const std::uint64_t h = NameHash(name);
  for (auto& n : s.named) {
    if (n.used && n.name == h) return n.stream;
    if (n.used) continue;
    n.used = true;
    n.name = h;
    std::uint64_t mixed = s.seed ^ h;
    n.stream.Seed(SplitMix(mixed));
    return n.stream;
  }
  assert(!"more named random streams than Random::kMaxStreams");
  return s.overflow;
}

}  // namespace engine
