/*
 * Checks the bounds of random ranges and that a seed fixes the sequence; each test seeds the
 * shared generator itself before drawing.
 */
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
  // An empty or reversed range gives back its first argument: Range(5, 2) is 5, not 2.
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
    // Adds an integer draw to a float draw, so both kinds must repeat.
    for (int i = 0; i < 50; ++i) v.push_back(static_cast<float>(Random::Range(0, 1000)) + Random::value());
    return v;
  };
  EXPECT_EQ(draw(11), draw(11));
  EXPECT_NE(draw(11), draw(12));
}
