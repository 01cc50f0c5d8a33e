// What a batch of matches says about the game's balance: how the matches ended, where the
// player finished and how often it won, how its best rival fared and how often the lead changed
// hands, each roster row's final size and kills, and how long the matches lasted. Built from rows alone, so the same
// rows give the same table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_row.h"

/// A few figures of one set of numbers.
struct Spread {
  int count = 0;
  double mean = 0;
  double min = 0;
  double median = 0;
  double max = 0;

  static Spread Of(std::vector<double> values);
};

struct BalanceTable {
  struct Roster {
    std::string name;
    /// Matches this row took part in.
    int matches = 0;
    Spread size;
    Spread kills;
    /// Matches it ended as the largest group, and in which its leader was dead at the end.
    int firsts = 0;
    int deaths = 0;
  };
  struct Failure {
    std::uint64_t seed = 0;
    std::string status;
    std::string detail;
  };

  int matches = 0;
  int played = 0;
  std::vector<Failure> failures;
  int timeOuts = 0;
  int killed = 0;
  int lastGroup = 0;
  /// Played matches that never ended (a run cut short).
  int unfinished = 0;
  /// rankCounts[r - 1]: matches the player finished r-th; unknown ranks are left out.
  std::vector<int> rankCounts;
  int playerWins = 0;
  std::vector<Roster> roster;
  Spread length;
  /// Length of the matches bucketed by 5 s: lengthBuckets[i] counts [5i, 5i + 5).
  std::vector<int> lengthBuckets;
  /// The largest computer group's final size; its ratio to the player's, over the matches the
  /// player survived; the computer leaders alive at the end; the lead's changes of hands.
  Spread bestRivalSize;
  Spread bestRivalRatio;
  Spread rivalsAlive;
  Spread leadChanges;
  /// ratioBuckets[i] counts ratios in [i, i + 1) x kRatioBucket; the last bucket has no end.
  static constexpr double kRatioBucket = 0.25;
  static constexpr int kRatioBuckets = 9;
  std::vector<int> ratioBuckets;
  /// rivalsAliveCounts[k] and leadChangeCounts[k]: matches that ended with k of them.
  std::vector<int> rivalsAliveCounts;
  std::vector<int> leadChangeCounts;

  static BalanceTable FromRows(const std::vector<BatchRow>& rows);
  double winRate() const { return played > 0 ? static_cast<double>(playerWins) / played : 0; }
  /// The table for a terminal.
  std::string Text() const;
};
