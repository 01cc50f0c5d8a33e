/*
 * Carries out the two batch commands and decides their exit codes. RunBatchCommand has PlayBatch
 * play the slice's seeds at the sweep's points, then prints either the table, JSON or CSV of a
 * whole batch, or, for a slice, the rows file that SliceRowsFile completes. RunMergeCommand starts
 * from such rows files instead and ends in the same printing and report code. Results go to
 * stdout, while progress, counts and errors go to stderr, so stdout can be piped or saved as it
 * is.
 */
#include "app/batch_command.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/batch_match.h"
#include "app/batch_merge.h"
#include "app/batch_replays.h"
#include "app/batch_output.h"
#include "app/batch_sweep.h"
#include "app/scratch_data_folder.h"
#include "app/settings_sweep.h"
#include "app/stdout_text.h"
#include "app/stop_signal.h"
#include "engine/core/file_write.h"

namespace {

// JSON wins when both formats are asked for; the table is the fallback.
BatchPrint PrintOf(const Options& options) {
  return options.json ? BatchPrint::Json : options.csv ? BatchPrint::Csv : BatchPrint::Table;
}

// No rows at all count as no failure, so a batch that played nothing has to be noticed by its
// error or its stop signal.
bool AnyFailed(const std::vector<std::vector<BatchRow>>& rows) {
  for (const auto& combination : rows)
    for (const BatchRow& r : combination)
      if (!r.ok()) return true;
  return false;
}

/// The seeds a slice did not play (stopped, or never started), as failed rows that say why.
void FillSlice(RowsFile& file, std::uint64_t firstSeed, const std::string& status, const std::string& why) {
  // The range holds offsets into the whole batch, so `firstSeed` must be the batch's first seed,
  // not the slice's: with 100 and a range of [4, 8), the seeds are 104 to 107.
  const SliceRange range = SliceOf(file.batch.matches, file.slice);
  // A sweep that ended early has fewer lists than combinations; the added empty lists then get a
  // failed row for every seed of the slice.
  file.rows.resize(file.batch.combinations());
  for (std::vector<BatchRow>& rows : file.rows) {
    std::map<std::uint64_t, BatchRow> bySeed;
    for (BatchRow& r : rows) bySeed.emplace(r.seed, std::move(r));
    for (int i = range.begin; i < range.end; ++i) {
      const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(i);
      // A row that was played is kept, whatever its result; only missing seeds get a failed one.
      if (!bySeed.count(seed)) bySeed.emplace(seed, BatchRow::Failed(seed, status, why));
    }
    // The old rows were moved into the map and are husks by now. Refilling from the map leaves the
    // list in ascending seed order.
    rows.clear();
    for (auto& [seed, row] : bySeed) rows.push_back(std::move(row));
  }
}
}  // namespace

BatchSpec BatchSpecOf(const Options& options) {
  BatchSpec b;
  b.firstSeed = options.seed;
  b.matches = options.batch;
  b.player = PlayerKindName(options.player);
  b.leaders = options.leaders;
  b.people = options.people;
  b.fps = options.fps.value_or(0);
  b.windowWidth = options.windowWidth;
  b.windowHeight = options.windowHeight;
  b.sweep = options.sweep;
  b.settings = TextChecksum(BatchSettingsText({}));
  return b;
}

// Nothing is in `batches` when this returns early, which is how RunBatchCommand tells a batch that
// never began from one that broke off. The folder object has to live until the replays are moved
// out, so it stays a local of this function.
SweepResult PlayBatch(const Options& options, std::FILE* progress) {
  SweepResult played;
  // No error is set here: SliceRowsFile later writes the `sliceFailed` text into the rows itself.
  if (!options.sliceFailed.empty()) return played;
  const SliceRange range = SliceOf(options.batch, options.slice);
  BatchDef def;
  def.matches = range.size();
  // Moves the start to the slice's first seed: seed 1 with a range beginning at 25 starts at seed
  // 26.
  def.firstSeed = options.seed + static_cast<std::uint64_t>(range.begin);
  def.jobs = options.jobs;
  def.matchTimeout = options.matchTimeout;
  def.progress = progress;
  const ScratchDataFolder folder;
  if (folder.path().empty()) {
    played.error = folder.error();
    return played;
  }
  if (!PrepareBatchMatches(options)) {
    played.error = "the city's navigation mesh could not be baked: no match can be played";
    return played;
  }
  // This replaces the whole of `played`, so an error to be returned with the results must be set
  // after it.
  played = RunSweep(
      def, SweepPoints(options.sweep), folder.path(),
      [&options](std::uint64_t seed) { return PlayBatchMatch(options, seed); }, progress);
  // The failed matches' replays leave the scratch folder before it goes.
  std::vector<BatchRow> all;
  // The combinations' rows are pooled because replay files are matched to failed rows by seed, not
  // by sweep point.
  for (const BatchResult& b : played.batches) all.insert(all.end(), b.rows.begin(), b.rows.end());
  std::string keptWhy;
  const std::string kept = KeepFailedReplays(folder.path(), all, options.reportFile, keptWhy);
  if (!keptWhy.empty()) std::fprintf(stderr, "throng: %s\n", keptWhy.c_str());
  if (!kept.empty()) std::fprintf(stderr, "throng: the failed matches' replays are in '%s'\n", kept.c_str());
  return played;
}

RowsFile SliceRowsFile(const Options& options, const SweepResult& played) {
  RowsFile file{BatchSpecOf(options), options.slice, {}};
  for (const BatchResult& b : played.batches) file.rows.push_back(b.rows);
  // The order of the cases picks the reason given: a slice declared failed comes before a stop
  // signal, and that before an error of the sweep. When every seed has its row, FillSlice adds
  // nothing and the reason goes unused.
  if (!options.sliceFailed.empty()) FillSlice(file, options.seed, "failed", options.sliceFailed);
  else if (played.stoppedBy)
    FillSlice(file, options.seed, "stopped",
              std::string("the slice was stopped by ") + StopSignalName(played.stoppedBy) + " first");
  else FillSlice(file, options.seed, "failed", played.error);
  return file;
}

/// Whether the report named on the command line can be written: found before any match plays,
/// not after the whole batch (or merge) has.
bool ReportWritable(const Options& options) {
  if (options.reportFile.empty()) return true;
  const engine::FileWriteResult writable = engine::CheckWritable(options.reportFile);
  if (!writable.ok)
    std::fprintf(stderr, "throng: the report '%s' %s\n", options.reportFile.c_str(), writable.reason.c_str());
  return writable.ok;
}

int RunBatchCommand(const Options& options) {
  if (!ReportWritable(options)) return 2;
  const SweepResult played = PlayBatch(options, stderr);
  int rc = 0;
  if (!played.error.empty()) {
    std::fprintf(stderr, "throng: %s\n", played.error.c_str());
    // A whole batch with no rows ends here, since BatchPrintout needs at least one combination. A
    // slice goes on, so that its rows file still has a failed row for every seed.
    if (played.batches.empty() && options.slice.whole()) return 1;
    rc = 1;  // what was played is still printed
  }
  std::vector<std::vector<BatchRow>> rows;
  for (const BatchResult& b : played.batches) rows.push_back(b.rows);
  if (AnyFailed(rows)) rc = 1;
  // The count is of the last combination alone, set against the slice's size, not a total over the
  // sweep.
  if (played.stoppedBy && !rows.empty()) {
    std::fprintf(stderr, "throng: batch stopped by %s after %zu of %d matches\n", StopSignalName(played.stoppedBy),
                 rows.back().size(), SliceOf(options.batch, options.slice).size());
    // Replaces the 1 that failed matches may have set: signal 15 gives 143. The later steps write
    // `rc ? rc : 1` so that an output error does not hide this code.
    rc = 128 + played.stoppedBy;
  }
  if (options.sliceFailed.empty()) {
    std::size_t count = 0;
    for (const auto& combination : rows) count += combination.size();
    // The wall time goes beside the progress, not into the table: the same seeds give the same table.
    std::fprintf(stderr, "throng: %zu matches in %.1f s on %d jobs\n", count, played.wallSeconds,
                 options.jobs > 0 ? options.jobs : AvailableCores());
  }
  // A slice prints its rows file in place of the table and returns before the report is written.
  if (!options.slice.whole()) {
    const RowsFile file = SliceRowsFile(options, played);
    // Checked again because FillSlice may have added failed rows that the check on the played rows
    // could not see.
    if (AnyFailed(file.rows)) rc = rc ? rc : 1;
    if (!PrintToStdout(RowsFileText(file))) rc = rc ? rc : 1;
    return rc;
  }
  if (!PrintToStdout(BatchPrintout(options.sweep, rows, PrintOf(options)))) rc = rc ? rc : 1;
  std::string error;
  if (!options.reportFile.empty() && !WriteBatchReport(options.reportFile, options.sweep, rows, error)) {
    std::fprintf(stderr, "throng: %s\n", error.c_str());
    rc = rc ? rc : 1;
  }
  return rc;
}

int RunMergeCommand(const Options& options) {
  if (!ReportWritable(options)) return 2;
  std::string error;
  const std::optional<MergedBatch> merged = MergeRowsFiles(options.mergeFiles, error);
  if (!merged) {
    std::fprintf(stderr, "throng: cannot merge: %s\n", error.c_str());
    return 2;
  }
  // Only 0 or 1 is possible from here on, so the output errors below can set 1 outright.
  int rc = AnyFailed(merged->rows) ? 1 : 0;
  std::size_t count = 0;
  for (const auto& combination : merged->rows) count += combination.size();
  std::fprintf(stderr, "throng: merged %zu rows of %zu files\n", count, options.mergeFiles.size());
  // The sweep comes from the merged files, not from this command line, which need not repeat it.
  if (!PrintToStdout(BatchPrintout(merged->batch.sweep, merged->rows, PrintOf(options)))) rc = 1;
  if (!options.reportFile.empty() && !WriteBatchReport(options.reportFile, merged->batch.sweep, merged->rows, error)) {
    std::fprintf(stderr, "throng: %s\n", error.c_str());
    rc = 1;
  }
  return rc;
}
