// Many seeded matches on worker processes: each match is played by a forked child that sends
// its row back through a pipe and exits. A child that crashes, exits without a row or outlives
// its time is a failed row; a stop signal ends every child and the batch with it. Rows come
// back in seed order, whatever order the children finish in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/batch_row.h"

struct BatchDef {
  int matches = 1;
  std::uint64_t firstSeed = 1;
  /// Children at once; 0 means one for each core this process may run on.
  int jobs = 0;
  /// Wall seconds a child may take before it is killed and its row marked timed out.
  double matchTimeout = 120;
  /// Where progress goes (a bar on a terminal, a line every tenth elsewhere); null for none.
  std::FILE* progress = nullptr;
};

/// Plays the match of one seed, in the child; its row is sent to the batch.
using BatchWorker = std::function<BatchRow(std::uint64_t seed)>;

struct BatchResult {
  /// One row for every seed played or failed, in seed order.
  std::vector<BatchRow> rows;
  /// The stop signal that ended the batch early, or 0.
  int stoppedBy = 0;
  double wallSeconds = 0;
};

/// Cores this process may run on (its CPU affinity), at least 1.
int AvailableCores();

/// Runs the batch; `worker` runs in the children only.
BatchResult RunBatch(const BatchDef& def, const BatchWorker& worker);
