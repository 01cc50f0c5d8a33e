// The process's one seeded random generator. The same seed and the same calls give the
// same numbers on every machine.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(std::uint64_t seed);
  /// Uniform integer in min .. max - 1; returns min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in min .. max, both ends included.
  static float Range(float min, float max);
  /// Uniform float in 0 .. 1, both ends included.
  static float value() { return Range(0.0f, 1.0f); }

 private:
  static std::uint64_t Next();
};

}  // namespace engine
