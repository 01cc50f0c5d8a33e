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

TEST(RandomStreams, AServiceDrawsItsOwnNumbersAndNeverMovesTheMatchs) {
  // The match's draws with and without a service drawing in between, and the service's own
  // draws with and without the match drawing in between.
  auto run = [](bool serviceDraws, bool matchDraws) {
    Random::InitState(7);
    std::vector<int> match, service;
    for (int i = 0; i < 30; ++i) {
      if (matchDraws) match.push_back(Random::Range(0, 1000));
      if (serviceDraws) service.push_back(Random::Stream("promotion").Range(0, 1000));
    }
    return std::make_pair(match, service);
  };
  EXPECT_EQ(run(true, true).first, run(false, true).first);
  EXPECT_EQ(run(true, true).second, run(true, false).second);
  // Streams differ from each other and from the match's, and follow the seed.
  Random::InitState(7);
  std::vector<int> a, b, m;
  for (int i = 0; i < 30; ++i) {
    a.push_back(Random::Stream("promotion").Range(0, 1000));
    b.push_back(Random::Stream("ads").Range(0, 1000));
    m.push_back(Random::Range(0, 1000));
  }
  EXPECT_NE(a, b);
  EXPECT_NE(a, m);
  EXPECT_EQ(a, run(true, false).second);
  // Another seed gives the service other numbers; the same seed again, the same ones.
  auto firstDraws = [](std::uint64_t seed) {
    Random::InitState(seed);
    std::vector<int> v;
    for (int i = 0; i < 5; ++i) v.push_back(Random::Stream("promotion").Range(0, 1000));
    return v;
  };
  EXPECT_NE(firstDraws(8), firstDraws(7));
  EXPECT_EQ(firstDraws(7), std::vector<int>(a.begin(), a.begin() + 5));
}
