// A fixed stream of numbers in [0, 1) for scattering test scenes: the same scene at every run,
// without touching the engine's generator.
#pragma once

#include <cstdint>

class TestSequence {
 public:
  explicit TestSequence(std::uint32_t seed) : state_(seed) {}
  float operator()() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }

 private:
  std::uint32_t state_;
};
