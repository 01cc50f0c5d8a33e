/*
 * Keeps a list of the living canvases, maintained by constructor and destructor, and fits a canvas
 * to the screen. Place centres it and applies scaleFactor equally to x and y, so elements keep
 * their proportions.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

const std::vector<Canvas*>& Canvas::All() { return Registry(); }
Canvas::Canvas() { Registry().push_back(this); }
Canvas::~Canvas() { std::erase(Registry(), this); }

void Canvas::Place() {
  Transform& t = transform();
  const float s = scaleFactor();
  t.SetPosition({Screen::width() * 0.5f, Screen::height() * 0.5f, 0});
  t.SetRotation(Quaternion::identity());
  t.SetLocalScale({s, s, 1});
}

float Canvas::scaleFactor() const {
  const float rw = referenceResolution.x > 0 ? referenceResolution.x : 720.0f;
  const float rh = referenceResolution.y > 0 ? referenceResolution.y : 1280.0f;
  // Blend in log space, so a screen twice as wide and half as tall keeps scale 1 at 0.5.
  const float lw = std::log2(static_cast<float>(Screen::width()) / rw);
  const float lh = std::log2(static_cast<float>(Screen::height()) / rh);
  // A 1440x1280 screen against 720x1280 gives lw = 1 and lh = 0; at m = 0.5 the result is 2^0.5,
  // about 1.41.
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
