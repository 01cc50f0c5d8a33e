// The groups' looks as players with colour-blindness see them: each kind of dichromacy is
// simulated with the Machado, Oliveira and Fernandes (2009) matrices at full severity, in linear
// RGB, and the looks compared in CIELAB (CIE 1976 distance, D65 white).
#include "game/match/group_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
struct Vision {
  const char* name;
  Matrix m;
};
constexpr Vision kVisions[] = {
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
    {"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
};

/// The people nobody leads wear this grey; no look may be mistaken for it either.
constexpr engine::Color kNeutral{0.85f, 0.85f, 0.85f};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

std::array<double, 3> Lab(const engine::Color& c, const Matrix& m) {
  const double in[3] = {Linear(c.r), Linear(c.g), Linear(c.b)};
  double rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
  const double x = (0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2]) / 0.95047;
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = (0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2]) / 1.08883;
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

/// The least distance between any two of the palette's looks and the neutral grey.
double LeastDistance(GroupPalette palette, const Matrix& m) {
  std::vector<std::array<double, 3>> seen;
  for (const engine::Color& c : GroupLookColours(palette)) seen.push_back(Lab(c, m));
  seen.push_back(Lab(kNeutral, m));
  double least = 1e9;
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const double d = std::hypot(seen[i][0] - seen[j][0], seen[i][1] - seen[j][1], seen[i][2] - seen[j][2]);
      least = std::min(least, d);
    }
  return least;
}

TEST(GroupPalette, ColourSafeLooksStayApartUnderEveryDichromacy) {
  // 25 is far beyond a just-noticeable difference (about 2.3): two crowds side by side read
  // as two groups at a glance, even small and shaded.
  constexpr double kThreshold = 25;
  for (const Vision& v : kVisions) {
    const double safe = LeastDistance(GroupPalette::ColourSafe, v.m);
    const double standard = LeastDistance(GroupPalette::Standard, v.m);
    std::printf("%-14s least distance: colour-safe %.1f, standard %.1f\n", v.name, safe, standard);
    EXPECT_GT(safe, kThreshold) << v.name;
  }
}

}  // namespace
