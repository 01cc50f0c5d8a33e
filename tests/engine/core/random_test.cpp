#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/random.h"

using engine::Random;

TEST(RandomRanges, IntegerUpperBoundIsExclusiveAndFloatBoundsInclusive) {
  Random::InitState(3);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(1, 10);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 10);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 9u) << "every value of 1..9 turns up";
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 2000; ++i) {
    const float f = Random::Range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(RandomRanges, SameSeedGivesTheSameSequence) {
  auto draw = [](std::uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> v;
    for (int i = 0; i < 50; ++i) v.push_back(static_cast<float>(Random::Range(0, 1000)) + Random::value());
    return v;
  };
  EXPECT_EQ(draw(11), draw(11));
  EXPECT_NE(draw(11), draw(12));
}

TEST(RandomStreams, ANamedStreamNeverMovesTheMatchsNumbersAndRepeatsWithItsSeed) {
  auto match = [](std::uint64_t seed, int serviceDraws) {
    Random::InitState(seed);
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) {
      for (int k = 0; k < serviceDraws; ++k) Random::Stream("rating").Range(0, 3);
      v.push_back(Random::Range(0, 1000));
    }
    return v;
  };
  EXPECT_EQ(match(5, 0), match(5, 3)) << "the service's draws are not the match's";

  auto service = [](std::uint64_t seed, const char* name) {
    Random::InitState(seed);
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(Random::Stream(name).Range(0, 1000));
    return v;
  };
  EXPECT_EQ(service(5, "rating"), service(5, "rating")) << "InitState starts the stream afresh";
  EXPECT_NE(service(5, "rating"), service(6, "rating"));
  EXPECT_NE(service(5, "rating"), service(5, "video ads")) << "each name its own sequence";
  EXPECT_EQ(&Random::Stream("rating"), &Random::Stream("rating"));
}
