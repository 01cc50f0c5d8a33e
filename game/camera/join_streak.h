// Adds up gains that come close together, so that a run of people joining reads as one growing
// "+N" (+1, +2, +5) rather than a cloud of "+1"s. Times are seconds of the caller's clock.
#pragma once

class JoinStreak {
 public:
  /// Gains further apart than this start a new streak. [Limit: > 0]
  float window = 0.8f;

  /// Counts `n` gains at `now`; returns the streak's total, this gain included.
  int Add(int n, float now);
  /// The streak's total while it runs (no more than `window` since its last gain), else 0.
  int Running(float now) const;
  /// The last streak's total, also after it has ended; 0 before the first gain.
  int total() const { return count_; }
  /// Seconds since the streak's last gain; a large number before the first.
  float SinceLast(float now) const { return count_ > 0 ? now - last_ : 1e9f; }
  /// Ends the streak at once.
  void Reset() { count_ = 0; }

  /// The pop's pitch for the n-th gain of a streak: a semitone higher each time, from 1 (the
  /// first) up to an octave (2) at the thirteenth and after.
  static float Pitch(int streak);

 private:
  int count_ = 0;
  float last_ = 0;
};
