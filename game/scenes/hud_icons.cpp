/*
 * Draws the pictures pixel by pixel on the CPU, building a new texture on each call. Apart from
 * the fade, a picture is a function giving a signed distance in a unit square, which Paint samples
 * at the pixel centres and turns into shade and alpha. Shapes are joined with min, cut with max
 * and thickened by subtracting a constant. The fade skips that path and writes its alpha column
 * directly.
 */
#include "game/scenes/hud_icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace hud_icons {
namespace {

/// Distance from a point to a segment, in the picture's unit square.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  // Clamping the projection to 0..1 gives strokes round ends. The two ends must differ, or this
  // divides by zero.
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

/// Rasterises a shape given as a signed distance (negative inside; unit square, y up) into a
/// white picture with a dark rim of `rim` units, antialiased over a pixel.
engine::TextureRef Paint(int size, float rim, const std::function<float(float, float)>& distance) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
  const float pixel = 1.0f / static_cast<float>(size);
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const float x = (static_cast<float>(col) + 0.5f) * pixel;
      const float y = 1.0f - (static_cast<float>(row) + 0.5f) * pixel;  // rows run top to bottom
      const float d = distance(x, y);
      const float outer = std::clamp(0.5f - (d - rim) / pixel, 0.0f, 1.0f);  // shape and rim
      const float inner = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);          // shape alone
      // Colour is not premultiplied by alpha, so coverage is divided out; the test avoids 0 / 0.
      // Right on the outline inner is 0.5 and, with a rim several pixels wide, outer is 1: shade
      // 0.61, stored as 156.
      const float shade = 0.22f + 0.78f * (outer > 0 ? inner / outer : 0.0f);
      std::uint8_t* p = &rgba[static_cast<std::size_t>((row * size + col) * 4)];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(shade * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(outer * 255.0f + 0.5f);
    }
  }
  return std::make_shared<engine::Texture>(size, size, std::move(rgba));
}

// The largest of the three edge distances is negative only inside all three edges. Corners must
// come counter-clockwise, or the signs flip.
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  auto edge = [&](float x0, float y0, float x1, float y1) {
    // Signed distance to the edge line, positive outside for a counter-clockwise triangle.
    const float nx = y1 - y0, ny = x0 - x1;
    const float len = std::hypot(nx, ny);
    return ((x - x0) * nx + (y - y0) * ny) / len;
  };
  return std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
}

float Speaker(float x, float y) {
  const float box = std::max(std::fabs(x - 0.27f) - 0.09f, std::fabs(y - 0.5f) - 0.11f);
  const float cone = Triangle(x, y, 0.56f, 0.84f, 0.24f, 0.5f, 0.56f, 0.16f);
  const float cut = 0.2f - x;  // the cone's point hides inside the box
  return std::min(box, std::max(cone, cut));
}

}  // namespace

engine::TextureRef Arrow() {
  return Paint(64, 0.06f,
               [](float x, float y) { return Triangle(x, y, 0.5f, 0.9f, 0.12f, 0.22f, 0.88f, 0.22f) - 0.02f; });
}

engine::TextureRef SoundOn() {
  return Paint(96, 0.03f, [](float x, float y) {
    const float r = std::hypot(x - 0.5f, y - 0.5f);
    const bool facing = x > 0.6f && std::fabs(y - 0.5f) < (x - 0.5f) * 1.2f;
    // Two rings 0.07 thick, at radius 0.2 and 0.32, kept to a wedge on the right; the 1.0
    // elsewhere is too far to paint shape or rim.
    const float waves = facing ? std::min(std::fabs(r - 0.2f), std::fabs(r - 0.32f)) - 0.035f : 1.0f;
    return std::min(Speaker(x, y), waves);
  });
}

engine::TextureRef SoundOff() {
  return Paint(96, 0.03f, [](float x, float y) {
    const float cross =
        std::min(SegmentDistance(x, y, 0.64f, 0.38f, 0.86f, 0.62f), SegmentDistance(x, y, 0.64f, 0.62f, 0.86f, 0.38f)) -
        0.04f;
    return std::min(Speaker(x, y), cross);
  });
}

engine::TextureRef Chevron(bool right) {
  return Paint(64, 0.05f, [right](float x, float y) {
    // The strokes below point left, their tip at x = 0.34; mirroring the sample moves it to 0.66.
    if (right) x = 1.0f - x;
    return std::min(SegmentDistance(x, y, 0.62f, 0.18f, 0.34f, 0.5f),
                    SegmentDistance(x, y, 0.34f, 0.5f, 0.62f, 0.82f)) -
           0.08f;
  });
}

engine::TextureRef Fade(bool flipped) {
  constexpr int kRows = 128;
  std::vector<std::uint8_t> rgba(kRows * 4, 255);
  for (int row = 0; row < kRows; ++row) {
    const float t = static_cast<float>(row) / (kRows - 1);
    const float a = 1.0f - (flipped ? 1.0f - t : t);
    // Squaring makes alpha drop faster near the opaque end: unflipped, row 64 gets 63, not about
    // half of 255.
    rgba[static_cast<std::size_t>(row * 4 + 3)] = static_cast<std::uint8_t>(a * a * 255.0f + 0.5f);
  }
  return std::make_shared<engine::Texture>(1, kRows, std::move(rgba));
}

}  // namespace hud_icons
