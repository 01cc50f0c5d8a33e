// A batch cut into slices and merged again: every seed in exactly one slice for any number of
// slices, slices of different batches or that leave seeds out or hold some twice refused, the
// seeds a slice did not play kept as failed rows, and the merge of real matches printing, byte
// for byte, what one local batch of the same seeds prints.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_command.h"
#include "app/batch_merge.h"
#include "app/batch_output.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

// Walks the slices in order: each has to begin where the one before ended, and the last has to end
// at the batch's size, so no seed is skipped or held twice. The count stops at the number of
// matches, which keeps matches / count at 1 or more.
TEST(BatchSlice, EverySeedIsInExactlyOneSliceForAnyCount) {
  for (const int matches : {1, 2, 3, 7, 10, 64, 997}) {
    for (int count = 1; count <= matches; ++count) {
      SCOPED_TRACE(std::to_string(matches) + " matches in " + std::to_string(count) + " slices");
      int next = 0;
      for (int k = 1; k <= count; ++k) {
        const SliceRange r = SliceOf(matches, {k, count});
        ASSERT_EQ(r.begin, next) << "slice " << k;
        // Equal parts: no slice is empty, none holds more than one seed over another.
        ASSERT_GE(r.size(), matches / count);
        // The bounds are the quotient rounded down and up: 10 matches in 4 slices allow 10 / 4 = 2
        // to (10 + 3) / 4 = 3 seeds.
        ASSERT_LE(r.size(), (matches + count - 1) / count);
        next = r.end;
      }
      ASSERT_EQ(next, matches);
    }
  }
  // A default slice covers the whole batch; end is one past the last index.
  const SliceRange whole = SliceOf(5, {});
  EXPECT_EQ(whole.begin, 0);
  EXPECT_EQ(whole.end, 5);
}

// Makes a row without running a match. The player's size follows from the seed (10 for seed 10, 1
// for seed 51), so a row's content is repeatable and can be compared after a merge.
BatchRow Played(std::uint64_t seed) {
  BatchRow r;
  r.seed = seed;
  r.end = "time-out";
  r.seconds = 60;
  r.playerRank = 1;
  r.groups = {{"You", static_cast<int>(seed % 50), 0, false}, {"Moss", 3, 1, false}};
  return r;
}

// The defaults give seeds 10 to 15. They split evenly into two slices (10 to 12, 13 to 15) or
// three (10 to 11, 12 to 13, 14 to 15), and the seeds in the expected messages follow from that.
BatchSpec Batch(std::uint64_t firstSeed = 10, int matches = 6) {
  BatchSpec b;
  b.firstSeed = firstSeed;
  b.matches = matches;
  b.player = "autopilot";
  b.leaders = 3;
  b.people = 30;
  b.windowWidth = 720;
  b.windowHeight = 1280;
  b.settings = TextChecksum("{}");
  return b;
}

/// Slice k of n of `batch`, every match played.
RowsFile Slice(int k, int n, const BatchSpec& batch = Batch()) {
  RowsFile f{batch, {k, n}, {}};
  const SliceRange r = SliceOf(batch.matches, f.slice);
  // One list of rows for each combination of swept values; each list gets the same seeds.
  f.rows.resize(batch.combinations());
  for (auto& rows : f.rows)
    for (int i = r.begin; i < r.end; ++i) rows.push_back(Played(batch.firstSeed + static_cast<std::uint64_t>(i)));
  return f;
}

using Files = std::vector<std::pair<std::string, RowsFile>>;

TEST(BatchMerge, SlicesThatAreNotOneWholeBatchAreRefused) {
  // Returns slice 2 of 2 of a batch changed in one field. Next to an unchanged slice 1 of 2, that
  // field is the reason for the refusal.
  const auto with = [](std::function<void(BatchSpec&)> change) {
    BatchSpec b = Batch();
    change(b);
    return Slice(2, 2, b);
  };
  // Each string in says has to appear somewhere in the error, so the rest of the wording may
  // change.
  struct Case {
    const char* what;
    Files files;
    std::vector<std::string> says;
  };
  // The overlap case mixes slicings: 1 of 2 holds seeds 10 to 12 and 2 of 4 holds 11 to 12, so two
  // seeds are held twice although the slices differ.
  const Case cases[] = {
      {"no files", {}, {"no rows files"}},
      {"another player",
       {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) { b.player = "random"; })}},
       {"b is of another batch than a", "player is random, not autopilot"}},
      {"other leaders", {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) { b.leaders = 0; })}}, {"leaders"}},
      {"other people", {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) { b.people = 100; })}}, {"people are 100"}},
      {"another frame rate", {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) { b.fps = 10; })}}, {"frame rate"}},
      {"another sweep",
       {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) {
                               b.sweep = {{"adFillRate", {"1"}}};
                             })}},
       {"sweep is adFillRate=1, not none"}},
      {"other settings", {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) { b.settings = "x"; })}}, {"other settings"}},
      {"more seeds", {{"a", Slice(1, 2)}, {"b", with([](BatchSpec& b) { b.matches = 8; })}}, {"seeds are 10 to 17"}},
      {"a slice twice",
       {{"a", Slice(1, 2)}, {"b", Slice(2, 2)}, {"c", Slice(2, 2)}},
       {"b and c both hold seeds 13 to 15"}},
      {"slicings that overlap", {{"a", Slice(1, 2)}, {"b", Slice(2, 4)}}, {"a and b both hold seeds 11 to 12"}},
      {"a slice left out", {{"a", Slice(1, 3)}, {"c", Slice(3, 3)}}, {"no file holds seeds 12 to 13"}},
      {"the last slice left out", {{"a", Slice(1, 3)}, {"b", Slice(2, 3)}}, {"no file holds seeds 14 to 15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(MergeSlices(c.files, error));
    for (const std::string& part : c.says) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

// Slices need not come from the same slicing as long as together they hold each seed once: 1 of 2
// gives seeds 10 to 12, and 3 of 4 with 4 of 4 give 13 to 15.
TEST(BatchMerge, SlicesOfAnySlicingsInAnyOrderGiveTheRowsInSeedOrder) {
  struct Case {
    const char* what;
    BatchSpec batch;
    std::vector<std::pair<int, int>> slices;
  };
  // Unsigned addition wraps, so a batch of 4 from kLast - 1 plays kLast - 1, kLast, 0 and 1.
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {"one slice", Batch(), {{1, 1}}},
      {"mixed slicings, shuffled", Batch(), {{4, 4}, {1, 2}, {3, 4}}},
      // The batch keeps its rows by seed: 0 and 1 come before the largest seeds they follow.
      {"seeds that wrap", Batch(kLast - 1, 4), {{2, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files;
    for (const auto& [k, n] : c.slices)
      files.emplace_back(std::to_string(k) + "/" + std::to_string(n), Slice(k, n, c.batch));
    std::string error;
    const auto merged = MergeSlices(files, error);
    ASSERT_TRUE(merged) << error;
    ASSERT_EQ(merged->rows.size(), 1u);
    std::vector<BatchRow> expected;
    for (int i = 0; i < c.batch.matches; ++i)
      expected.push_back(Played(c.batch.firstSeed + static_cast<std::uint64_t>(i)));
    // Changes the order only for the wrapped batch, whose rows become 0, 1, kLast - 1, kLast.
    std::sort(expected.begin(), expected.end(), [](const BatchRow& a, const BatchRow& b) { return a.seed < b.seed; });
    EXPECT_EQ(RowsJson(merged->rows[0]), RowsJson(expected));
  }
}

// A slice's file has to account for each of its seeds in each combination, here 3 seeds times 2
// combinations. Rows that were not played are filled in as failed, with the reason in their
// detail.
TEST(BatchMerge, ASliceKeepsTheSeedsItDidNotPlayAsFailedRows) {
  Options o;
  o.batch = 9;
  o.seed = 20;
  o.slice = {2, 3};  // seeds 23 to 25
  o.sweep = {{"adFillRate", {"0", "1"}}};
  // Stopped during the first combination, with only seed 24's row in.
  SweepResult stopped;
  stopped.stoppedBy = SIGTERM;
  stopped.batches.push_back({{Played(24)}, SIGTERM, 1.0});
  SweepResult settingsLost;
  settingsLost.error = "cannot write the batch's settings";
  settingsLost.batches.push_back({{Played(23), Played(24), Played(25)}, 0, 1.0});
  const SweepResult nothing;
  Options lost = o;
  lost.sliceFailed = "its task was cancelled";
  // Options and results are held by reference, so the locals above must outlive the cases.
  struct Case {
    const char* what;
    const Options& options;
    const SweepResult& played;
    const char* status;
    const char* says;
    std::size_t played0;
  };
  const Case cases[] = {
      {"stopped by a signal", o, stopped, "stopped", "SIGTERM", 1},
      {"a combination that could not be played", o, settingsLost, "failed", "cannot write", 3},
      {"a task that ended without its rows", lost, nothing, "failed", "its task was cancelled", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes through the text form and back, so the filled-in rows are checked as a merge would read
    // them, status and detail included.
    const RowsFile file = SliceRowsFile(c.options, c.played);
    std::string error;
    const auto back = ParseRowsFile(RowsFileText(file), error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->rows.size(), 2u);
    for (std::size_t comb = 0; comb < 2; ++comb) {
      ASSERT_EQ(back->rows[comb].size(), 3u);
      std::size_t ok = 0;
      for (const BatchRow& r : back->rows[comb]) {
        if (r.ok()) {
          ++ok;
          continue;
        }
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.detail.find(c.says), std::string::npos) << r.detail;
      }
      // Only the first combination has played rows in these cases. With one row in before the
      // signal, 1 of 3 is ok there and 0 of 3 in the second.
      EXPECT_EQ(ok, comb == 0 ? c.played0 : 0u);
    }
  }
}

// Reads in binary mode so that the comparison sees the exact bytes.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Plays each batch twice, once whole and once slice by slice through files, then compares what
// both print. This holds only if a match depends on its seed and options and not on which slice
// plays it.
TEST(BatchMerge, MergedSlicesOfRealMatchesPrintWhatTheWholeBatchPrints) {
  engine::Log::SetStderr(false);
  const fs::path dir = fs::path(testing::TempDir()) / "merge-real-matches";
  fs::create_directories(dir);
  Options base;
  base.leaders = 3;
  base.people = 30;
  base.fps = 10;
  base.jobs = 2;
  base.seed = 4;
  Options sweep = base;
  sweep.sweep = {{"adFillRate", {"0", "1"}}};
  struct Case {
    const char* what;
    Options options;
    int matches;
    int slices;
  };
  // Neither batch divides evenly: 5 matches in 3 slices give sizes of 1 and 2, and so do 3 matches
  // in 2.
  const Case cases[] = {{"a batch", base, 5, 3}, {"a sweep", sweep, 3, 2}};
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    c.options.batch = c.matches;
    const SweepResult whole = PlayBatch(c.options, nullptr);
    ASSERT_EQ(whole.error, "");
    std::vector<std::vector<BatchRow>> rows;
    for (const BatchResult& b : whole.batches) {
      rows.push_back(b.rows);
      // Failed rows are ruled out first, so the comparison below is between played matches.
      for (const BatchRow& r : b.rows) ASSERT_TRUE(r.ok()) << r.seed << ": " << r.detail;
    }
    ASSERT_EQ(rows.size(), c.options.sweep.empty() ? 1u : 2u);
    ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(c.matches));

    std::vector<std::string> paths;
    for (int k = 1; k <= c.slices; ++k) {
      Options slice = c.options;
      slice.slice = {k, c.slices};
      paths.push_back((dir / ("rows." + std::to_string(k))).string());
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before MergeRowsFiles reads it.
      std::ofstream(paths.back()) << RowsFileText(SliceRowsFile(slice, PlayBatch(slice, nullptr)));
    }
    std::string error;
    const auto merged = MergeRowsFiles(paths, error);
    ASSERT_TRUE(merged) << error;
    // The merged side uses the sweep read back from the files, not the one in the options, so the
    // batch's description has to survive the trip as well as its rows.
    for (const BatchPrint print : {BatchPrint::Table, BatchPrint::Json, BatchPrint::Csv})
      EXPECT_EQ(BatchPrintout(merged->batch.sweep, merged->rows, print), BatchPrintout(c.options.sweep, rows, print));
    ASSERT_TRUE(WriteBatchReport((dir / "whole.html").string(), c.options.sweep, rows, error)) << error;
    ASSERT_TRUE(WriteBatchReport((dir / "merged.html").string(), merged->batch.sweep, merged->rows, error)) << error;
    EXPECT_EQ(Slurp(dir / "merged.html"), Slurp(dir / "whole.html"));
  }
  fs::remove_all(dir);
  engine::Log::SetStderr(true);
}

}  // namespace
