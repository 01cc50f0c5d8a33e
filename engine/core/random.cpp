#include "engine/core/random.h"

#include <cassert>
#include <string>

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

/// FNV-1a: a name's bits, the same on every machine.
std::uint64_t NameBits(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : name) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

struct NamedStream {
  std::string name;
  RandomStream stream{0, ""};
};

struct State {
  // Until a seed is given the match's stream starts from these fixed bits.
  RandomStream main = RandomStream::FromState(
      {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull});
  std::uint64_t seed = 0;
  int streams = 0;
  NamedStream named[Random::kMaxStreams];
};

State& S() {
  static State s;
  return s;
}

}  // namespace

// xoshiro256** seeded through splitmix64: small, fast and identical everywhere.
RandomStream::RandomStream(std::uint64_t seed, std::string_view name) {
  std::uint64_t x = seed ^ NameBits(name);
  for (auto& s : state_) s = SplitMix(x);
}

RandomStream RandomStream::FromState(const std::array<std::uint64_t, 4>& state) {
  RandomStream r(0, "");
  for (int i = 0; i < 4; ++i) r.state_[i] = state[static_cast<std::size_t>(i)];
  return r;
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

void Random::InitState(std::uint64_t seed) {
  State& s = S();
  std::uint64_t x = seed;
  std::array<std::uint64_t, 4> bits;
  for (auto& b : bits) b = SplitMix(x);
  s.main = RandomStream::FromState(bits);
  s.seed = seed;
  s.streams = 0;
}

std::uint64_t Random::seed() { return S().seed; }

int Random::Range(int min, int max) { return S().main.Range(min, max); }
float Random::Range(float min, float max) { return S().main.Range(min, max); }

RandomStream& Random::Stream(std::string_view name) {
  State& s = S();
  for (int i = 0; i < s.streams; ++i)
    if (s.named[i].name == name) return s.named[i].stream;
  assert(s.streams < kMaxStreams && "Random::Stream: more service streams than kMaxStreams");
  // Past the cap the last stream is shared: a safe result where the assert is compiled out.
  NamedStream& n = s.named[s.streams < kMaxStreams ? s.streams++ : kMaxStreams - 1];
  n.name.assign(name);
  n.stream = RandomStream(s.seed, name);
  return n.stream;
}

}  // namespace engine
