// The lead's changes of hands, over hand-made sequences of group sizes: the grace time, ties that
// keep the lead where it was, and dead groups that cannot hold it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lead_watch.h"

namespace {

struct Look {
  double at;
  std::vector<int> sizes;  // -1: dead
};

TEST(LeadWatch, CountsOvertakesAfterTheGraceTimeOnly) {
  struct Case {
    const char* what;
    std::vector<Look> looks;
    int changes;
  };
  const Case cases[] = {
      {"one leader throughout", {{0, {3, 1, 1}}, {6, {9, 2, 1}}, {50, {40, 2, 0}}}, 0},
      {"overtakes in the grace time are not counted",
       {{0, {1, 2, 1}}, {1, {3, 2, 1}}, {2, {3, 2, 5}}, {4.9, {6, 2, 5}}, {20, {7, 2, 5}}},
       0},
      {"each overtake after it is", {{0, {5, 1, 1}}, {6, {5, 7, 1}}, {7, {8, 7, 1}}, {8, {8, 7, 9}}}, 3},
      {"a tie keeps the lead where it was", {{0, {5, 1}}, {6, {5, 5}}, {7, {6, 6}}, {8, {4, 4}}}, 0},
      // At the first look a tie goes to the later row, as the game's ranking has it.
      {"the first holder of a tie is the later row", {{0, {2, 2}}, {6, {3, 2}}}, 1},
      {"a holder that dies loses the lead", {{0, {1, 9, 1}}, {6, {1, -1, 1}}, {7, {1, -1, 1}}}, 1},
      {"nobody alive changes nothing", {{0, {4, 1}}, {6, {-1, -1}}, {7, {4, 1}}}, 0},
      {"a swap back and forth counts twice", {{0, {4, 1}}, {10, {4, 6}}, {11, {7, 6}}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeadWatch watch;
    for (const Look& look : c.looks) watch.Observe(look.at, look.sizes);
    EXPECT_EQ(watch.changes(), c.changes);
  }
}

}  // namespace
