// A batch played once for each combination of a sweep's settings values (once, with nothing
// changed, without a sweep). Each combination's matches read a settings file of their own,
// written in the batch's scratch folder and removed after: the settings in use with the network
// off and the combination's values on top.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/settings_sweep.h"

struct SweepResult {
  /// One batch for each combination played, in the combinations' order.
  std::vector<BatchResult> batches;
  /// The stop signal that ended the sweep early (within its last batch), or 0.
  int stoppedBy = 0;
  /// Why the sweep could not go on (a settings file that could not be written); empty if none.
  std::string error;
  double wallSeconds = 0;
};

/// Plays `def` under each of `points`, its settings files in `folder`; says which combination
/// it is at on `progress` when there is more than one.
SweepResult RunSweep(const BatchDef& def, const std::vector<SweepPoint>& points, const std::string& folder,
                     const BatchWorker& worker, std::FILE* progress);
