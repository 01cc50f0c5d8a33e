// What a batch of matches says about the game's balance: how the matches ended, where the
// player finished and how often it won, each roster row's final size and kills, and how long
// the matches lasted. Built from rows alone, so the same rows give the same table.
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

  static BalanceTable FromRows(const std::vector<BatchRow>& rows);
  double winRate() const { return played > 0 ? static_cast<double>(playerWins) / played : 0; }
  /// The table for a terminal.
  std::string Text() const;
};
