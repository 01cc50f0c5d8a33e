// An RGBA colour, four floats in 0..1.
#pragma once

namespace engine {

// Defaults to opaque black, and leaving out alpha also gives an opaque colour. Values are stored
// unclamped; equality compares all four floats exactly.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
