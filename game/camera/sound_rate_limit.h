// Lets a sound play at most so many times a second, however often it is asked for: a request
// that comes sooner than 1/perSecond after the last one let through is refused. Times are
// seconds of the caller's clock.
#pragma once

class SoundRateLimit {
 public:
  /// [Limit: > 0]
  float perSecond = 8;

  /// True, and counts it, when a sound at `now` may play.
  bool Allow(float now);

 private:
  float last_ = 0;
  bool any_ = false;
};
