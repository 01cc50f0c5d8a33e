// A slice of a batch's rows as a file that a later run reads back to merge the slices into the
// batch's one table. A header line names the batch (its seeds, who played, the roster and crowd,
// the frame rate and screen, the sweep's axes, a checksum of the settings its matches read) and
// the slice the file holds; then one row a line, each combination of the sweep in turn over the
// slice's seeds in seed order, a row for every seed, played or failed; then an end line that
// counts the rows, so that a file cut short at any byte is known to be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_row.h"
#include "app/batch_slice.h"
#include "app/settings_sweep.h"

/// What makes two slices parts of one batch: the same matches played the same way.
struct BatchSpec {
  std::uint64_t firstSeed = 1;
  int matches = 0;
  std::string player;
  /// 0 for the scene's own, as on the command line.
  int leaders = 0;
  int people = 0;
  int fps = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  std::vector<SweepAxis> sweep;
  /// A checksum of the settings the matches read (before a sweep's values).
  std::string settings;

  /// The sweep's combinations: 1 without a sweep.
  std::size_t combinations() const;
  /// The first way `other` differs, as "its player is random, not autopilot"; "" when it is the
  /// same batch.
  std::string Difference(const BatchSpec& other) const;
};

struct RowsFile {
  BatchSpec batch;
  /// Never the whole batch: a file says which of how many slices it is (1/1 for all seeds).
  BatchSlice slice;
  /// rows[c]: combination c's rows, one for each seed of the slice, in seed order.
  std::vector<std::vector<BatchRow>> rows;
};

/// The most a rows file may hold, so that no file can swamp the merge.
inline constexpr std::size_t kMaxRowsFileBytes = std::size_t{512} << 20;

/// A checksum of a text, as rows files give the settings.
std::string TextChecksum(const std::string& text);

/// The file's text.
std::string RowsFileText(const RowsFile& file);
/// Reads a rows file's text; nothing when it is not a whole one, with `error` saying what is
/// wrong ("cut short after 12 of 500 rows", "line 7 is not a row").
std::optional<RowsFile> ParseRowsFile(const std::string& text, std::string& error);
/// Reads the rows file at `path`; its error line starts with the path.
std::optional<RowsFile> ReadRowsFile(const std::string& path, std::string& error);
