/*
 * Converts the drag offset from pixels to inches, limits its length and publishes it as the static
 * heading that Kw_PlayerMovement reads each frame.
 */
#include "game/player/kw_touch_rotate_single.h"

#include "engine/core/static_reset.h"

#include <algorithm>
#include <cmath>

using engine::Vector2;
using engine::Vector3;

engine::Vector3 Kw_TouchRotateSingle::eulerRotation;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { Kw_TouchRotateSingle::eulerRotation = {}; }};
}  // namespace

void Kw_TouchRotateSingle::Start() {
  if (dpi == 0 || std::isnan(dpi)) dpi = 96;
}

void Kw_TouchRotateSingle::OnDrag(engine::PointerEventData& e) {
  eulerRotation = pov * Heading(e.position - initialPosition, dpi > 0 ? dpi : 96, maxDistanceInInch);
}

Vector3 Kw_TouchRotateSingle::Heading(Vector2 offsetPixels, float dpi, float maxInch) {
  const Vector2 d = offsetPixels / dpi;
  // Limits the length but keeps the direction. At 96 dpi and 0.3 inch, 14.4 pixels right gives
  // (0.5, 0, 0), and 28.8 pixels or more gives length 1.
  const Vector2 c = d.normalized() * std::min(d.magnitude(), maxInch);
  return {c.x / maxInch, 0, c.y / maxInch};
}
