// A batch row survives the pipe (JSON both ways) and prints as CSV with quoted fields; text that
// is not a row is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/batch_row.h"

namespace {

// Builds BatchRow values by hand and checks the text made from them and the figures worked out
// from them; no match is played. groups[0] is the player's group and the later entries are the
// rivals, in the order in which the CSV numbers its columns. The tests share no state, so they
// hold in any order.
TEST(BatchRow, JsonRoundTripKeepsEveryField) {
  BatchRow r;
  // The largest 64-bit value, 2^64 - 1: read through a double it would come back changed, as a
  // double holds every whole number exactly only up to 2^53.
  r.seed = 18446744073709551615ull;
  r.end = "last group standing";
  r.seconds = 41.5f;
  r.playerRank = 2;
  r.leadChanges = 4;
  r.groups = {{"You", 12, 3, false}, {"Bla\"ze, \n", 40, 7, true}};
  const auto back = BatchRow::FromJson(r.Json());
  ASSERT_TRUE(back);
  // Equal text covers what Json() writes, but a field it left out would be absent on both sides,
  // so some fields are compared directly as well.
  EXPECT_EQ(back->Json(), r.Json());
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->leadChanges, 4);
  ASSERT_EQ(back->groups.size(), 2u);
  EXPECT_EQ(back->groups[1].name, "Bla\"ze, \n");
  EXPECT_TRUE(back->groups[1].dead);
  const auto failed = BatchRow::FromJson(BatchRow::Failed(7, "crashed", "signal 11").Json());
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok());
  EXPECT_EQ(failed->detail, "signal 11");
}

TEST(BatchRow, TextThatIsNotARowIsRefused) {
  for (const char* text : {"", "{", "[]", "{}", "{\"seed\":-1,\"status\":\"ok\"}", "{\"seed\":1,\"status\":\"ok\"}",
                           "{\"seed\":1,\"status\":\"ok\",\"end\":\"time-out\",\"seconds\":1,\"playerRank\":1,"
                           "\"groups\":[{\"name\":3}]}"})
    EXPECT_FALSE(BatchRow::FromJson(text)) << text;
}

TEST(BatchRow, WinsNeedTheFirstRankAndALivingPlayer) {
  struct Case {
    const char* status;
    const char* end;
    int rank;
    bool won;
  };
  // A win takes status ok, an end other than killed and a rank of exactly 1; the last case has
  // rank 0, which a test for "below 2" would wrongly count.
  const Case cases[] = {{"ok", "time-out", 1, true},       {"ok", "last group standing", 1, true},
                        {"ok", "killed", 1, false},        {"ok", "time-out", 2, false},
                        {"crashed", "time-out", 1, false}, {"ok", "time-out", 0, false}};
  for (const Case& c : cases) {
    BatchRow r;
    r.status = c.status;
    r.end = c.end;
    r.playerRank = c.rank;
    EXPECT_EQ(r.playerWon(), c.won) << c.status << " " << c.end << " " << c.rank;
  }
}

TEST(BatchRow, TheRivalsFiguresComeFromTheGroups) {
  struct Case {
    const char* what;
    const char* end;
    std::vector<BatchRow::Group> groups;
    int best;
    std::optional<double> ratio;
    int alive;
  };
  // The ratio is the best rival's size over the player's: 30 / 20 = 1.5 in the first case. A
  // player of size 0 divides as 1, giving 6 / 1 = 6.0. A best size of 0 is still a ratio, 0.0,
  // unlike having no rivals, which gives none.
  const Case cases[] = {
      {"a dead rival's last size still counts",
       "time-out",
       {{"You", 20, 0, false}, {"A", 30, 0, true}, {"B", 10, 0, false}},
       30,
       1.5,
       1},
      {"no ratio for a killed player", "killed", {{"You", 0, 0, true}, {"A", 8, 0, false}}, 8, std::nullopt, 1},
      {"a player left with nobody counts as one", "time-out", {{"You", 0, 0, false}, {"A", 6, 0, false}}, 6, 6.0, 1},
      {"every rival gone", "last group standing", {{"You", 40, 0, false}, {"A", 0, 0, true}}, 0, 0.0, 0},
      {"no rivals at all", "time-out", {{"You", 4, 0, false}}, 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchRow r;
    r.end = c.end;
    r.groups = c.groups;
    EXPECT_EQ(r.bestRivalSize(), c.best);
    EXPECT_EQ(r.bestRivalRatio(), c.ratio);
    EXPECT_EQ(r.rivalsAlive(), c.alive);
  }
}

TEST(BatchRow, CsvHasOneColumnSetPerRosterRowAndQuotesFields) {
  BatchRow a;
  a.seed = 1;
  a.end = "time-out";
  a.seconds = 60;
  a.playerRank = 1;
  a.leadChanges = 3;
  a.groups = {{"You", 5, 1, false}, {"A,\"b", 2, 0, true}};
  BatchRow killed = a;
  killed.seed = 3;
  killed.end = "killed";
  killed.groups[0].dead = true;
  // A failed row fills 3 of the 18 columns and leaves 15 empty, so the rows still line up. The
  // killed row has no ratio either, where row 1 has 2 / 5 = 0.400.
  const std::string csv = RowsCsv({a, BatchRow::Failed(2, "timed out", "no result after 1.0 s"), killed});
  EXPECT_EQ(csv,
            "seed,status,detail,end,seconds,player_rank,best_rival_size,best_rival_ratio,rivals_alive,lead_changes,"
            "name_0,size_0,kills_0,dead_0,name_1,size_1,kills_1,dead_1\n"
            "1,ok,,time-out,60.000,1,2,0.400,0,3,You,5,1,0,\"A,\"\"b\",2,0,1\n"
            "2,timed out,no result after 1.0 s,,,,,,,,,,,,,,,\n"
            "3,ok,,killed,60.000,1,2,,0,3,You,5,1,1,\"A,\"\"b\",2,0,1\n");
}

}  // namespace
