#include "game/camera/sound_rate_limit.h"

bool SoundRateLimit::Allow(float now) {
  if (perSecond <= 0) return false;
  // A hair of slack: a pop per frame at a frame rate equal to the limit is not refused for the
  // rounding of the clock.
  if (any_ && now - last_ < 1.0f / perSecond - 1e-4f) return false;
  any_ = true;
  last_ = now;
  return true;
}
