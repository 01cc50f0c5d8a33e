#include "game/match/group_palette.h"

#include <cmath>
#include <cstddef>

namespace {

struct Lab {
  float l, a, b;
};

Lab ToLab(engine::Color c) {
  const auto linear = [](float u) { return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f); };
  const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
  const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
  const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
  const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
  const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

bool LooksAlike(engine::Color a, engine::Color b) {
  const Lab p = ToLab(a), q = ToLab(b);
  const float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
  return dl * dl + da * da + db * db < 20.0f * 20.0f;
}

const std::array<engine::Color, kGroupLookCount>& GroupLookColours(GroupPalette palette) {
  // Hue or lightness apart enough to tell the crowds apart at a glance.
  static constexpr std::array<engine::Color, kGroupLookCount> kStandard = {{
      {0.92f, 0.12f, 0.12f},
      {0.10f, 0.68f, 0.20f},
      {1.00f, 0.88f, 0.05f},
      {0.55f, 0.20f, 0.92f},
      {0.05f, 0.85f, 0.90f},
      {0.08f, 0.18f, 0.62f},
      {1.00f, 0.50f, 0.00f},
      {0.12f, 0.12f, 0.15f},
      {1.00f, 0.30f, 0.75f},
      {0.55f, 0.33f, 0.14f},
  }};
  // Searched for the largest least distance between any two looks (and the neutral grey of the
  // people nobody leads) as seen with protanopia, deuteranopia and tritanopia; lightness does
  // much of the work, since each of those sees only two of the three hue axes. Each look stays
  // near its standard colour where the search allowed it.
  static constexpr std::array<engine::Color, kGroupLookCount> kColourSafe = {{
      {0.54f, 0.15f, 0.01f},
      {0.14f, 0.73f, 0.44f},
      {0.77f, 0.59f, 0.08f},
      {0.67f, 0.37f, 0.98f},
      {0.12f, 0.35f, 0.37f},
      {0.01f, 0.00f, 0.41f},
      {0.65f, 1.00f, 0.02f},
      {0.15f, 0.00f, 0.03f},
      {0.97f, 0.14f, 0.70f},
      {0.21f, 0.05f, 1.00f},
  }};
  return palette == GroupPalette::ColourSafe ? kColourSafe : kStandard;
}

void PaintGroupLooks(std::span<const engine::MaterialRef> looks, GroupPalette palette) {
  const auto& colours = GroupLookColours(palette);
  for (std::size_t i = 0; i < looks.size() && i < colours.size(); ++i)
    if (looks[i]) looks[i]->color = colours[i];
}
