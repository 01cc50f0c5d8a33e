// The process's one seeded random generator, and the named streams of the services beside it.
// The same seed and the same calls give the same numbers on every machine. A service (ads,
// the rating draw, the promotion pick, backend timing) draws from a stream of its own, so that
// whatever it does never moves the match's numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

/// A generator of its own, seeded from a run's seed and a name: two names give two unrelated
/// sequences, and the same seed and name the same one.
class RandomStream {
 public:
  RandomStream(std::uint64_t seed, std::string_view name);
  /// Uniform integer in min .. max - 1; returns min, drawing nothing, when max <= min.
  int Range(int min, int max);
  /// Uniform float in min .. max, both ends included.
  float Range(float min, float max);
  /// Uniform float in 0 .. 1, both ends included.
  float value() { return Range(0.0f, 1.0f); }
  std::uint64_t Next();

  /// A stream that goes on from these exact bits.
  static RandomStream FromState(const std::array<std::uint64_t, 4>& state);

 private:
  std::uint64_t state_[4];
};

class Random {
 public:
  /// Seeds the match's generator and starts every named stream afresh from `seed`.
  static void InitState(std::uint64_t seed);
  /// The seed last given to InitState.
  static std::uint64_t seed();
  /// Uniform integer in min .. max - 1; returns min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in min .. max, both ends included.
  static float Range(float min, float max);
  /// Uniform float in 0 .. 1, both ends included.
  static float value() { return Range(0.0f, 1.0f); }

  /// The service stream called `name`, made from seed() at its first use after InitState; the
  /// reference holds until the next InitState. At most kMaxStreams names a run.
  static RandomStream& Stream(std::string_view name);
  static constexpr int kMaxStreams = 16;
};

}  // namespace engine
