// The frame-time summary: nearest-rank quantiles over unsorted samples, and its line.
#include "app/frame_times.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameTimes, QuantilesAreNearestRanksOfTheSortedTimes) {
  FrameTimes none;
  EXPECT_EQ(none.Quantile(0.5), 0.0);

  // 20 frames given out of order: 1 ms .. 20 ms.
  FrameTimes t;
  for (int i : {7, 20, 1, 13, 2, 19, 3, 18, 4, 17, 5, 16, 6, 15, 8, 14, 9, 12, 10, 11}) t.Add(i / 1000.0);
  struct Case {
    double q;
    double ms;
  };
  const Case cases[] = {{0.0, 1}, {0.05, 1}, {0.5, 10}, {0.51, 11}, {0.95, 19}, {0.96, 20}, {1.0, 20}, {2.0, 20}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(t.Quantile(c.q), c.ms / 1000.0) << "q " << c.q;

  // One slow frame moves the p95 but not the median.
  FrameTimes spiky;
  for (int i = 0; i < 19; ++i) spiky.Add(0.010);
  spiky.Add(0.500);
  EXPECT_DOUBLE_EQ(spiky.Quantile(0.5), 0.010);
  EXPECT_DOUBLE_EQ(spiky.Quantile(0.95), 0.010);
  spiky.Add(0.500);
  EXPECT_DOUBLE_EQ(spiky.Quantile(0.95), 0.500);
}

TEST(FrameTimes, SummaryGivesCountMedianP95AndRate) {
  FrameTimes t;
  for (int i = 0; i < 9; ++i) t.Add(0.025);
  t.Add(0.040);
  EXPECT_EQ(t.Summary(), "frame times: 10 frames, median 25.0 ms, p95 40.0 ms, 40.0 fps uncapped");
}

}  // namespace
