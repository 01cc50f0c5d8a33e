// The player's record across runs, beside the best score: matches played, wins, the most kills
// in one match and the people led at the ends of all matches, each a stored preference, and
// the titles the best score earns. The preferences file sets a damaged value aside as it does
// any other (the damaged file is kept beside it); such a count, or a negative one, reads as 0.
#pragma once

#include <string>
#include <vector>

#include "game/match/match_verdict.h"

/// A title and the best score that earns it.
struct PlayerTitle {
  std::string name;
  int bestScore = 0;
};

class PlayerProgress {
 public:
  static constexpr const char* kMatchesKey = "MatchesPlayed";
  static constexpr const char* kWinsKey = "Wins";
  static constexpr const char* kBestKillsKey = "BestKills";
  static constexpr const char* kPeopleLedKey = "PeopleLed";

  int matchesPlayed = 0;
  int wins = 0;
  int bestKills = 0;
  int peopleLed = 0;
  /// BestScore's value.
  int bestScore = 0;

  /// The record as stored now.
  static PlayerProgress Get();
  /// Counts one ended match: played, won, its kills and the crowd still led. Counts stop at the
  /// largest int rather than wrap.
  static void Count(const MatchVerdict& verdict);

  /// Every title, lowest first; the first needs nothing.
  static const std::vector<PlayerTitle>& Titles();
  /// The highest title `bestScore` has earned.
  static const PlayerTitle& TitleFor(int bestScore);
  /// The next title above it; null at the top.
  static const PlayerTitle* NextTitle(int bestScore);
  /// How far the next title is: "NEXT TITLE: CROWD CAPTAIN AT 50 (8 TO GO)", or
  /// "TOP TITLE: LEGEND" once none is left.
  static std::string NextTitleLine(int bestScore);
};
