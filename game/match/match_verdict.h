// What a match's end means to the player, in the words the screens and the log use: a win, a
// place, or who caught the player's leader, with the crowd the player still led, its kills and
// whether that crowd beat the best ever led.
#pragma once

#include <string>

struct MatchVerdict {
  enum class Kind { None, Win, Place, Caught };
  Kind kind = Kind::None;
  /// The player's place in the final ranking, from 1; 0 when the player has no row.
  int place = 0;
  int size = 0;
  int kills = 0;
  /// LeaderName of the group that caught the player (Caught only; may be empty).
  std::string caughtBy;
  bool newBest = false;

  /// A win is first place without being caught; being caught outranks any place.
  static MatchVerdict Decide(bool caught, int place, int size, int kills, const std::string& caughtBy, bool newBest);

  /// "YOU WIN!", "3RD PLACE", "CAUGHT BY ONYX" ("CAUGHT!" for a killer without a name); empty
  /// before an end.
  std::string Title() const;
  /// "SIZE 42   KILLS 3", with "   NEW BEST!" after it when the best was beaten; caught, the
  /// place before it ("7TH PLACE   SIZE 0   KILLS 2"), since the title names the killer instead.
  std::string Details() const;
  /// Title and details in one log line: "verdict: YOU WIN! size 42, kills 3, new best".
  std::string LogLine() const;
};

/// 1ST, 2ND, 3RD, 4TH ... 11TH, 12TH, 13TH ... 21ST.
std::string Ordinal(int n);
