/*
 * Puts the slices of a batch back together, all or nothing. MergeRowsFiles reads the files and
 * gives up at the first that cannot be read; MergeSlices then checks that they describe the same
 * batch and that their seed ranges meet without gap or overlap. Rows are moved only after these
 * checks have passed.
 */
#include "app/batch_merge.h"

#include <algorithm>

namespace {
/// "seed 7" or "seeds 7 to 9", of the batch's seeds at [begin, end).
std::string Seeds(const BatchSpec& b, int begin, int end) {
  // Offsets become seeds here: with a first seed of 5, [2, 5) reads "seeds 7 to 9".
  const auto seed = [&](int i) { return std::to_string(b.firstSeed + static_cast<std::uint64_t>(i)); };
  return end - begin == 1 ? "seed " + seed(begin) : "seeds " + seed(begin) + " to " + seed(end - 1);
}
}  // namespace

std::optional<MergedBatch> MergeSlices(std::vector<std::pair<std::string, RowsFile>> files, std::string& error) {
  if (files.empty()) {
    error = "no rows files to merge";
    return std::nullopt;
  }
  const BatchSpec& batch = files.front().second.batch;
  for (const auto& [name, file] : files)
    if (const std::string why = batch.Difference(file.batch); !why.empty()) {
      error = name + " is of another batch than " + files.front().first + ": " + why;
      return std::nullopt;
    }

  // Every seed in exactly one file, whatever slicing each was cut with.
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto range = [&](std::size_t i) { return SliceOf(batch.matches, files[i].second.slice); };
  // Ties on the beginning go by the end, so that an empty range comes first: [3, 3) before [3, 6)
  // passes the walk below, while the other way round it would look like an overlap.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return range(a).begin != range(b).begin ? range(a).begin < range(b).begin : range(a).end < range(b).end;
  });
  // Offsets below `covered` are accounted for. Ranges [0, 4) and [6, 10) leave it at 4 when 6
  // comes up, so offsets 4 and 5 are reported missing.
  int covered = 0;
  std::size_t last = 0;
  for (const std::size_t i : order) {
    const SliceRange r = range(i);
    if (r.begin > covered) {
      error = "no file holds " + Seeds(batch, covered, r.begin) + " of the batch";
      return std::nullopt;
    }
    if (r.begin < covered) {
      error = files[last].first + " and " + files[i].first + " both hold " +
              Seeds(batch, r.begin, std::min(covered, r.end));
      return std::nullopt;
    }
    covered = r.end;
    last = i;
  }
  // The walk sees gaps only in front of a file; this catches seeds missing after the last one.
  if (covered < batch.matches) {
    error = "no file holds " + Seeds(batch, covered, batch.matches) + " of the batch";
    return std::nullopt;
  }

  MergedBatch merged;
  merged.batch = batch;
  merged.rows.resize(batch.combinations());
  // Each file must have a list for every combination, as its lists are taken by the combination's
  // index.
  for (const std::size_t i : order)
    for (std::size_t c = 0; c < merged.rows.size(); ++c)
      for (BatchRow& row : files[i].second.rows[c]) merged.rows[c].push_back(std::move(row));
  // Where the seeds wrap past the largest, the batch's order by seed is not the slices' order.
  for (auto& rows : merged.rows)
    std::stable_sort(rows.begin(), rows.end(), [](const BatchRow& a, const BatchRow& b) { return a.seed < b.seed; });
  return merged;
}

std::optional<MergedBatch> MergeRowsFiles(const std::vector<std::string>& paths, std::string& error) {
  std::vector<std::pair<std::string, RowsFile>> files;
  for (const std::string& path : paths) {
    std::optional<RowsFile> file = ReadRowsFile(path, error);
    if (!file) return std::nullopt;
    files.emplace_back(path, std::move(*file));
  }
  return MergeSlices(std::move(files), error);
}
