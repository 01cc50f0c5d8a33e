// A sweep: its combinations are the product of its axes, each combination's matches read the
// settings in use with its values on top and the network off, and the files that carry them go
// when the sweep is done. The summary gives one line of figures per combination.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/batch_sweep.h"
#include "app/settings_sweep.h"
#include "app/sweep_table.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// Checks a settings sweep in stages: axes expand to points, a point becomes a settings file,
// batches run on such files, and the results become a table. The expansion and table tests work on
// values in memory, while the two between them use real files in temporary folders with fixed
// names, emptied before use. Those two also share process-wide state: the THRONG_SETTINGS
// variable, which names the base file, and the log's stderr switch, turned off at the start and on
// again at the end.
fs::path FreshFolder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the text is
// on disk before the next call reads it.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(SettingsSweep, CombinationsAreTheProductFirstAxisSlowest) {
  // Axis values are JSON text, which is why strings carry their own quotes; labels show them
  // without. Three fill rates times two messages give six points, with the message changing
  // fastest.
  const std::vector<SweepAxis> axes = {{"adFillRate", {"0.1", "0.5", "0.9"}}, {"adFailureMessage", {"\"a\"", "\"b\""}}};
  const std::vector<SweepPoint> points = SweepPoints(axes);
  ASSERT_EQ(points.size(), 6u);
  std::vector<std::string> labels;
  for (const SweepPoint& p : points) labels.push_back(SweepLabel(p));
  EXPECT_EQ(labels,
            (std::vector<std::string>{"adFillRate=0.1 adFailureMessage=a", "adFillRate=0.1 adFailureMessage=b",
                                      "adFillRate=0.5 adFailureMessage=a", "adFillRate=0.5 adFailureMessage=b",
                                      "adFillRate=0.9 adFailureMessage=a", "adFillRate=0.9 adFailureMessage=b"}));
  // No sweep: one combination that changes nothing.
  const std::vector<SweepPoint> none = SweepPoints({});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].empty());
}

TEST(SettingsSweep, ABatchsSettingsAreTheFileInUseOfflineWithTheCombinationOnTop) {
  engine::Log::SetStderr(false);
  const fs::path dir = FreshFolder("sweep-settings");
  const fs::path base = dir / "base.json";
  WriteText(base, R"({"network": "auto", "adFillRate": 0.3, "adCountdownSeconds": 7, "packageId": "com.a.b"})");
  struct Case {
    const char* what;
    const char* base;  // the file in use; null for one that is missing, "" for a damaged one
    SweepPoint point;
    double fillRate, countdown;
    std::string packageId;
  };
  const std::string missing = (dir / "missing.json").string();
  const std::string damaged = (dir / "damaged.json").string();
  // Cut off after the colon, so the file exists but cannot be parsed.
  WriteText(damaged, "{\"adFillRate\": ");
  const Case cases[] = {
      {"the file in use, offline", base.c_str(), {}, 0.3, 7, "com.a.b"},
      {"the combination on top", base.c_str(), {{"adFillRate", "0.75"}}, 0.75, 7, "com.a.b"},
      {"a missing file: the defaults", missing.c_str(), {{"adCountdownSeconds", "2"}}, 0.9, 2, "example.throng"},
      {"a damaged file: the defaults", damaged.c_str(), {}, 0.9, 3, "example.throng"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own output name, because WriteBatchSettings refuses a path that already
    // exists.
    const std::string out = (dir / ("out-" + std::to_string(n++) + ".json")).string();
    std::string error;
    {
      // The inner block limits the override to the write; the result is then loaded by its
      // explicit path, so the check does not depend on the variable.
      const ScopedEnv settings("THRONG_SETTINGS", c.base);
      ASSERT_TRUE(WriteBatchSettings(out, c.point, error)) << error;
    }
    const engine::Settings s = engine::Settings::Load(out);
    EXPECT_EQ(s.network, "off");
    EXPECT_EQ(s.adFillRate, c.fillRate);
    EXPECT_EQ(s.adCountdownSeconds, c.countdown);
    EXPECT_EQ(s.packageId, c.packageId);
  }
  // It writes a new file only: never over one that is there, nor through a link.
  std::string error;
  EXPECT_FALSE(WriteBatchSettings(base.string(), {}, error));
  EXPECT_NE(error.find(base.string()), std::string::npos) << error;
  // The link dangles: its target does not exist. A writer that followed it would create
  // elsewhere.json, which the check after the call would catch.
  fs::create_symlink(dir / "elsewhere.json", dir / "link.json");
  EXPECT_FALSE(WriteBatchSettings((dir / "link.json").string(), {}, error));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.json"));
  fs::remove_all(dir);
  engine::Log::SetStderr(true);
}

TEST(SettingsSweep, EachCombinationsWorkersReadItsValuesAndTheFilesGoAfter) {
  engine::Log::SetStderr(false);
  const fs::path dir = FreshFolder("sweep-run");
  const fs::path base = dir / "base.json";
  // The base leaves out both swept keys, so their values can only come from a combination. It sets
  // the countdown to 7, not the default 3, to prove that the base file is read too.
  WriteText(base, R"({"network": "auto", "adCountdownSeconds": 7})");
  const ScopedEnv settings("THRONG_SETTINGS", base.c_str());
  const fs::path scratch = dir / "scratch";
  fs::create_directories(scratch);
  BatchDef def;
  def.matches = 3;
  def.jobs = 2;
  const std::vector<SweepPoint> points =
      SweepPoints({{"adFillRate", {"0.25", "0.5"}}, {"adLoadDelaySeconds", {"1", "4"}}});
  // The worker reports what it read: the fill rate as its length, the load delay as its rank,
  // the countdown (from the file in use) as its lead changes, the network as its end.
  const SweepResult r = RunSweep(
      def, points, scratch.string(),
      [](std::uint64_t seed) {
        // Settings are read inside the callback rather than captured outside it, so each row
        // records what was in force where its match ran.
        const engine::Settings& s = engine::Settings::Get();
        BatchRow row;
        row.seed = seed;
        row.seconds = static_cast<float>(s.adFillRate);
        row.playerRank = static_cast<int>(s.adLoadDelaySeconds);
        row.leadChanges = static_cast<int>(s.adCountdownSeconds);
        row.end = s.network;
        return row;
      },
      nullptr);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.batches.size(), 4u);
  // Expected values in point order, first axis slowest: 0.25/1, 0.25/4, 0.5/1, 0.5/4. Both fill
  // rates are exact in binary, so narrowing them to float still allows an exact comparison.
  const float fill[] = {0.25f, 0.25f, 0.5f, 0.5f};
  const int delay[] = {1, 4, 1, 4};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(SweepLabel(points[i]));
    ASSERT_EQ(r.batches[i].rows.size(), 3u);
    for (const BatchRow& row : r.batches[i].rows) {
      ASSERT_TRUE(row.ok()) << row.detail;
      EXPECT_EQ(row.seconds, fill[i]);
      EXPECT_EQ(row.playerRank, delay[i]);
      EXPECT_EQ(row.leadChanges, 7);
      EXPECT_EQ(row.end, "off");
    }
  }
  EXPECT_TRUE(fs::is_empty(scratch)) << "a combination's settings file was left behind";
  // The sweep must also leave this process pointing at the base file, not at a combination's
  // deleted one.
  EXPECT_EQ(engine::Settings::path(), base.string());
  fs::remove_all(dir);
  engine::Log::SetStderr(true);
}

TEST(SweepSummary, OneLineOfFiguresPerCombination) {
  // Builds a two-group match with the player first. The end "killed" also sets the last field of
  // the player's group; std::string makes that a comparison of text, not of pointers.
  auto row = [](std::uint64_t seed, const char* end, int rank, int player, int rival, int changes) {
    BatchRow r;
    r.seed = seed;
    r.end = end;
    r.playerRank = rank;
    r.seconds = 60;
    r.leadChanges = changes;
    r.groups = {{"You", player, 0, std::string(end) == "killed"}, {"Blaze", rival, 0, false}};
    return r;
  };
  SweepSummary s;
  // The comma inside the first value forces quotes in the CSV, while plain z goes without.
  s.axes = {{"adFailureMessage", {"\"x, y\"", "\"z\""}}};
  // A win (ratio 0.5), two losses alive (ratios 2 and 1), a death; then only deaths.
  s.lines.push_back({{{"adFailureMessage", "\"x, y\""}},
                     BalanceTable::FromRows({row(1, "time-out", 1, 20, 10, 1), row(2, "time-out", 2, 10, 20, 3),
                                             row(3, "killed", 2, 0, 30, 2), row(4, "time-out", 2, 10, 10, 2)})});
  s.lines.push_back({{{"adFailureMessage", "\"z\""}},
                     BalanceTable::FromRows({row(1, "killed", 2, 0, 5, 0), BatchRow::Failed(2, "crashed", "")})});
  // First line: one win and one death in four give 0.2500 each, the ratios average (0.5 + 2 + 1) /
  // 3 = 1.1667 with median 1, and lead changes average (1 + 3 + 2 + 2) / 4 = 2. In the second line
  // the crashed match counts as failed and stays out of the shares, so one death in one played
  // match gives 1.0000. With no survivor, its ratio cells stay empty.
  EXPECT_EQ(s.Csv(),
            "adFailureMessage,matches,played,failed,win,killed,survived,best_rival_ratio,best_rival_ratio_median,"
            "lead_changes\n"
            "\"x, y\",4,4,0,0.2500,0.2500,0.7500,1.1667,1.0000,2.0000\n"
            "z,2,1,1,0.0000,1.0000,0.0000,,,0.0000\n");
  const nlohmann::json j = nlohmann::json::parse(s.Json());
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["settings"]["adFailureMessage"], "x, y");
  // JSON keeps the full-precision mean where the CSV rounds to four places, and a ratio that does
  // not exist is null instead of an empty cell.
  EXPECT_DOUBLE_EQ(j[0]["bestRivalRatio"].get<double>(), 3.5 / 3);
  EXPECT_DOUBLE_EQ(j[0]["bestRivalRatioMedian"].get<double>(), 1.0);
  EXPECT_TRUE(j[1]["bestRivalRatio"].is_null());
  EXPECT_EQ(j[1]["failed"], 1);
  const std::string text = s.Text();
  for (const char* part :
       {"2 combinations, 4 matches each", "adFailureMessage", "x, y", "25.0%", "1.17", "1.00", "100.0%"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

}  // namespace
