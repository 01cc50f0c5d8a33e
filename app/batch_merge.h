// The slices of one batch, played apart (a cluster's tasks), merged into the batch's rows as one
// local batch of the same seeds would have them. Files of different batches, slices that leave
// seeds out or hold some twice, and files that are not whole are refused with one line that
// names the file.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/batch_rows_file.h"

struct MergedBatch {
  BatchSpec batch;
  /// rows[c]: combination c's rows for every seed of the batch, in seed order.
  std::vector<std::vector<BatchRow>> rows;
};

/// Merges files already read, each with the name its messages give it; nothing, with `error`
/// set, when they are not the slices of one whole batch.
std::optional<MergedBatch> MergeSlices(std::vector<std::pair<std::string, RowsFile>> files, std::string& error);
/// Reads the rows files at `paths` and merges them.
std::optional<MergedBatch> MergeRowsFiles(const std::vector<std::string>& paths, std::string& error);
