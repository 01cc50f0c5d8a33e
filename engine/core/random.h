// The process's seeded random generators: the match's one stream (Random::Range), and a stream
// of its own for each service that draws (ads, feed, rating), so that what a service does never
// moves the match's numbers. The same seed and the same calls give the same numbers on every
// machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

/// One xoshiro256** generator.
class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed);
  /// Uniform integer in min .. max - 1; returns min when max <= min.
  int Range(int min, int max);
  /// Uniform float in min .. max, both ends included.
  float Range(float min, float max);
  float value() { return Range(0.0f, 1.0f); }

 private:
  friend class Random;
  std::uint64_t Next();
  std::uint64_t state_[4];
};

class Random {
 public:
  /// Seeds the match's stream and every service stream (each from this seed and its name).
  static void InitState(std::uint64_t seed);
  /// Uniform integer in min .. max - 1 of the match's stream; returns min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in min .. max, both ends included.
  static float Range(float min, float max);
  /// Uniform float in 0 .. 1, both ends included.
  static float value() { return Range(0.0f, 1.0f); }

  /// The stream of the service `name` ("promotion", "ads", ...): the same numbers for the same
  /// seed whatever the match or other services drew. [Limit: kMaxStreams names a process]
  static RandomStream& Stream(std::string_view name);
  static constexpr int kMaxStreams = 16;

 private:
  static RandomStream StartState();
  static RandomStream match_;
};

}  // namespace engine
