// The batch commands of the throng program: a batch played here (its table, a sweep's lines, its
// rows, or with --slice one part of its seeds as a rows file for a merge) and the merge of a
// batch's rows files into the table the whole batch would have printed.
#pragma once

#include <cstdio>

#include "app/batch_rows_file.h"
#include "app/batch_sweep.h"
#include "app/options.h"

/// The batch that `options` describe, as its rows files name it.
BatchSpec BatchSpecOf(const Options& options);

/// Plays the batch of the command line (its slice, with --slice; nothing with --slice-failed),
/// its progress and its combinations' names on `progress` (null for none).
SweepResult PlayBatch(const Options& options, std::FILE* progress);
/// A slice's rows file: a row for every seed of every combination, those not played (the batch
/// was stopped, or could not go on, or --slice-failed) failed rows that say why.
RowsFile SliceRowsFile(const Options& options, const SweepResult& played);

/// Plays the batch of the command line and prints what it asks for; 130 or 143 when a signal
/// stopped it (what was played is still printed), 1 when a match failed or the output could not
/// be written.
int RunBatchCommand(const Options& options);

/// Merges the command line's rows files and prints what the whole batch would have printed; 2
/// when they are refused (one line says why), 1 when a row is a failed one or the output could
/// not be written.
int RunMergeCommand(const Options& options);
