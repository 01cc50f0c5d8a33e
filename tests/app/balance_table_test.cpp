// The balance table over hand-made rows: the ends, the player's ranks and wins, each roster
// row's figures, the lengths, and failed rows kept apart from the played ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/balance_report.h"
#include "app/balance_table.h"
#include "app/batch_row.h"

namespace {

/// A played row: the player's rank and the sizes of three roster rows (You, Blaze, Moss).
BatchRow Played(std::uint64_t seed, const std::string& end, int rank, std::vector<int> sizes, float seconds,
                std::vector<bool> dead = {false, false, false}) {
  BatchRow r;
  r.seed = seed;
  r.end = end;
  r.playerRank = rank;
  r.seconds = seconds;
  const char* names[] = {"You", "Blaze", "Moss"};
  for (std::size_t i = 0; i < sizes.size(); ++i)
    r.groups.push_back({names[i], sizes[i], static_cast<int>(i) + sizes[i] / 10, dead[i]});
  return r;
}

std::vector<BatchRow> FiveRows() {
  return {
      Played(1, "time-out", 1, {40, 10, 20}, 60),
      Played(2, "time-out", 2, {20, 30, 10}, 60),
      Played(3, "killed", 3, {0, 25, 25}, 12.5f, {true, false, false}),
      BatchRow::Failed(4, "crashed", "signal 11 (Segmentation fault)"),
      Played(5, "last group standing", 1, {50, 0, 0}, 33, {false, true, true}),
  };
}

TEST(BalanceTable, CountsEndsRanksAndWinsOfPlayedRowsOnly) {
  const BalanceTable t = BalanceTable::FromRows(FiveRows());
  EXPECT_EQ(t.matches, 5);
  EXPECT_EQ(t.played, 4);
  ASSERT_EQ(t.failures.size(), 1u);
  EXPECT_EQ(t.failures[0].seed, 4u);
  EXPECT_EQ(t.failures[0].status, "crashed");
  EXPECT_EQ(t.timeOuts, 2);
  EXPECT_EQ(t.killed, 1);
  EXPECT_EQ(t.lastGroup, 1);
  EXPECT_EQ(t.unfinished, 0);
  EXPECT_EQ(t.rankCounts, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(t.playerWins, 2);
  EXPECT_DOUBLE_EQ(t.winRate(), 0.5);
}

TEST(BalanceTable, FiguresByRosterRow) {
  const BalanceTable t = BalanceTable::FromRows(FiveRows());
  ASSERT_EQ(t.roster.size(), 3u);
  struct Expect {
    const char* name;
    double meanSize, medianSize, minSize, maxSize, meanKills;
    int firsts, deaths;
  };
  // Kills are the row index plus a tenth of the size; ties for largest go to the later row.
  const Expect cases[] = {
      {"You", 27.5, 30, 0, 50, (4 + 2 + 0 + 5) / 4.0, 2, 1},
      {"Blaze", 16.25, 17.5, 0, 30, 1 + (1 + 3 + 2 + 0) / 4.0, 1, 1},
      {"Moss", 13.75, 15, 0, 25, 2 + (2 + 1 + 2 + 0) / 4.0, 1, 1},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    const BalanceTable::Roster& r = t.roster[i];
    EXPECT_EQ(r.name, cases[i].name);
    EXPECT_EQ(r.matches, 4);
    EXPECT_DOUBLE_EQ(r.size.mean, cases[i].meanSize);
    EXPECT_DOUBLE_EQ(r.size.median, cases[i].medianSize);
    EXPECT_DOUBLE_EQ(r.size.min, cases[i].minSize);
    EXPECT_DOUBLE_EQ(r.size.max, cases[i].maxSize);
    EXPECT_DOUBLE_EQ(r.kills.mean, cases[i].meanKills);
    EXPECT_EQ(r.firsts, cases[i].firsts);
    EXPECT_EQ(r.deaths, cases[i].deaths);
  }
}

TEST(BalanceTable, RanksNoMatchEndedInAreShownToo) {
  // Three roster rows, the player first or second: the third rank is there with no matches.
  const BalanceTable t =
      BalanceTable::FromRows({Played(1, "time-out", 1, {40, 10, 20}, 60), Played(2, "time-out", 2, {20, 30, 10}, 60)});
  EXPECT_EQ(t.rankCounts, (std::vector<int>{1, 1, 0}));
}

TEST(BalanceTable, MatchLengthsAndTheirBuckets) {
  const BalanceTable t = BalanceTable::FromRows(FiveRows());
  EXPECT_EQ(t.length.count, 4);
  EXPECT_DOUBLE_EQ(t.length.mean, (60 + 60 + 12.5 + 33) / 4.0);
  EXPECT_DOUBLE_EQ(t.length.median, 46.5);
  EXPECT_DOUBLE_EQ(t.length.min, 12.5);
  ASSERT_EQ(t.lengthBuckets.size(), 13u);  // 60 s falls in [60, 65)
  EXPECT_EQ(t.lengthBuckets[2], 1);
  EXPECT_EQ(t.lengthBuckets[6], 1);
  EXPECT_EQ(t.lengthBuckets[12], 2);
  int sum = 0;
  for (int c : t.lengthBuckets) sum += c;
  EXPECT_EQ(sum, t.played);
}

TEST(BalanceTable, TheBestRivalAndTheLeadChanges) {
  std::vector<BatchRow> rows = FiveRows();
  const int changes[] = {0, 3, 1, 0, 2};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].leadChanges = changes[i];
  const BalanceTable t = BalanceTable::FromRows(rows);
  // Best rivals 20, 30, 25, 0; the killed player's match has no ratio: 0.5, 1.5 and 0.
  EXPECT_EQ(t.bestRivalSize.count, 4);
  EXPECT_DOUBLE_EQ(t.bestRivalSize.mean, 18.75);
  EXPECT_DOUBLE_EQ(t.bestRivalSize.max, 30);
  EXPECT_EQ(t.bestRivalRatio.count, 3);
  EXPECT_DOUBLE_EQ(t.bestRivalRatio.mean, 2.0 / 3);
  EXPECT_DOUBLE_EQ(t.bestRivalRatio.median, 0.5);
  EXPECT_EQ(t.ratioBuckets, (std::vector<int>{1, 0, 1, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(t.rivalsAliveCounts, (std::vector<int>{1, 0, 3}));
  EXPECT_DOUBLE_EQ(t.leadChanges.mean, 1.5);
  EXPECT_EQ(t.leadChangeCounts, (std::vector<int>{1, 1, 1, 1}));
  // A ratio far past the last bucket falls in it.
  const BalanceTable far = BalanceTable::FromRows({Played(1, "time-out", 2, {1, 50, 0}, 60)});
  EXPECT_EQ(far.ratioBuckets.back(), 1);
}

TEST(BalanceTable, NoRowsOrOnlyFailuresGiveAnEmptyTable) {
  for (const auto& rows : {std::vector<BatchRow>{}, std::vector<BatchRow>{BatchRow::Failed(9, "timed out", "")}}) {
    const BalanceTable t = BalanceTable::FromRows(rows);
    EXPECT_EQ(t.played, 0);
    EXPECT_EQ(t.winRate(), 0);
    EXPECT_TRUE(t.roster.empty());
    EXPECT_NE(t.Text().find("0 played"), std::string::npos) << t.Text();
  }
}

TEST(BalanceTable, TextNamesTheFiguresAndTheFailures) {
  const std::string text = BalanceTable::FromRows(FiveRows()).Text();
  for (const char* part :
       {"4 played, 1 failed", "seed 4: crashed, signal 11", "time-out                 2   50.0%", "won 2 of 4 (50.0%)",
        "Blaze", "median 46.5 s", "best rival / player's size", "over the 3 matches the player survived",
        "rivals alive at the end", "lead changes after 5 s"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

TEST(BalanceReport, IsOnePageOfInlineChartsWithEscapedNames) {
  std::vector<BatchRow> rows = FiveRows();
  rows[0].groups[1].name = "<b>&\"";
  const BalanceTable t = BalanceTable::FromRows(rows);
  const std::string html = BalanceReportHtml(t, "balance");
  std::size_t charts = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++charts;
  // ends, ranks, sizes, kills, largest, rival ratio, rivals alive, lead changes, lengths
  EXPECT_EQ(charts, 9u);
  EXPECT_NE(html.find("Best rival's size over the player's (3 matches the player survived)"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<b>&\""), std::string::npos);
  // Nothing from elsewhere: no scripts, no links, no addresses.
  for (const char* banned : {"<script", "http:", "https:", "<link", "src=", "@import"})
    EXPECT_EQ(html.find(banned), std::string::npos) << banned;
  // The widest bar of a chart is its largest value: the time-outs (2 of 4) against 1 and 1.
  const std::size_t from = html.find("How the matches ended");
  ASSERT_NE(from, std::string::npos);
  const std::string ends = html.substr(from, html.find("</svg>", from) - from);
  EXPECT_NE(ends.find("width=\"360.0\""), std::string::npos) << ends;
  EXPECT_NE(ends.find("width=\"180.0\""), std::string::npos) << ends;
  EXPECT_EQ(ends.find("width=\"90.0\""), std::string::npos) << ends;
}

}  // namespace
