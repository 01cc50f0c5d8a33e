// The player's best result, kept across runs as the stored preference "BestScore": the largest
// crowd the player still led when a match ended (by time or as the last group standing). A match
// lost by being caught ends with an empty crowd, so it never raises the best.
#pragma once

class BestScore {
 public:
  static constexpr const char* kKey = "BestScore";

  /// The stored best; 0 when nothing is stored (a damaged negative value also reads as 0).
  static int Get();
  /// Stores `score` when it beats the stored best; returns whether it did.
  static bool Offer(int score);
};
