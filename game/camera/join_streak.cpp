/*
 * Sums gains into one running streak that restarts from zero once the gap since the last gain
 * exceeds `window`, and maps streak length to pitch.
 */
#include "game/camera/join_streak.h"

#include <algorithm>
#include <cmath>

int JoinStreak::Add(int n, float now) {
  if (n <= 0) return Running(now);
  if (Running(now) == 0) count_ = 0;
  count_ += n;
  last_ = now;
  return count_;
}

int JoinStreak::Running(float now) const { return count_ > 0 && now - last_ <= window ? count_ : 0; }

float JoinStreak::Pitch(int streak) {
  const int semitones = std::clamp(streak - 1, 0, 12);
  return std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}
