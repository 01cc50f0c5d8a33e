// A sweep's summary: for each combination of settings values, one line of the figures an
// operator tunes by (the player's wins, deaths and survivals, the best rival's ratio to the
// player, the lead changes), as a table for a terminal, JSON or CSV. Built from the balance
// tables of the combinations alone, so the same rows give the same summary.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/balance_table.h"
#include "app/settings_sweep.h"

struct SweepLine {
  SweepPoint point;
  BalanceTable table;

  double winShare() const { return table.winRate(); }
  double killedShare() const;
  /// Not killed, the wins included.
  double survivedShare() const;
  /// The best rival's size over the player's, over the matches the player survived: the mean,
  /// and the median, which a player left with nobody in one match cannot sway.
  std::optional<double> bestRivalRatio() const;
  std::optional<double> bestRivalRatioMedian() const;
  double leadChanges() const { return table.leadChanges.mean; }
};

struct SweepSummary {
  std::vector<SweepAxis> axes;
  std::vector<SweepLine> lines;

  std::string Text() const;
  std::string Json() const;
  std::string Csv() const;
};
