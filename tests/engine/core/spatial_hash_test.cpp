// The hashed grid's neighbour runs against a plain scan, where its window of cells wraps many
// times over the area and on both sides of zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/spatial_hash.h"
#include "support/test_sequence.h"

namespace engine {
namespace {

struct Point {
  float x, z;
  bool filed;
};

TEST(SpatialHash, NeighbourRunsHoldEveryPointWithinACellAndEachOnce) {
  TestSequence next(5);
  std::vector<Point> points;
  // Scattered over 300 x 300 m around the origin, with a few tight knots.
  for (int i = 0; i < 400; ++i) points.push_back({next() * 300 - 150, next() * 300 - 150, i % 9 != 0});
  for (int k = 0; k < 5; ++k) {
    const float cx = next() * 300 - 150, cz = next() * 300 - 150;
    for (int i = 0; i < 40; ++i) points.push_back({cx + next() * 4 - 2, cz + next() * 4 - 2, true});
  }
  for (float cell : {1.0f, 2.5f}) {
    SpatialHash grid(cell);
    grid.Build(points.size(), [&](std::size_t i, float& x, float& z) {
      x = points[i].x;
      z = points[i].z;
      return points[i].filed;
    });
    std::size_t filed = 0;
    for (const Point& p : points) filed += p.filed ? 1 : 0;
    ASSERT_EQ(grid.order().size(), filed);
    int neighbours = 0;
    for (const Point& p : points) {
      SpatialHash::Range runs[6];
      const int n = grid.NeighbourRanges(p.x, p.z, runs);
      std::multiset<std::uint32_t> seen;
      for (int r = 0; r < n; ++r)
        for (std::uint32_t k = runs[r].begin; k < runs[r].end; ++k) seen.insert(grid.order()[k]);
      for (std::uint32_t i = 0; i < points.size(); ++i) {
        const Point& q = points[i];
        const bool near = std::hypot(q.x - p.x, q.z - p.z) <= cell;
        if (!q.filed) {
          EXPECT_EQ(seen.count(i), 0u) << "a point left out is never a candidate";
        } else if (near) {
          EXPECT_EQ(seen.count(i), 1u) << "cell " << cell << " at " << p.x << ", " << p.z << " misses " << q.x << ", "
                                       << q.z;
          ++neighbours;
        } else {
          EXPECT_LE(seen.count(i), 1u);
        }
      }
    }
    EXPECT_GT(neighbours, 1000) << "the knots give every point many neighbours";
  }
}

}  // namespace
}  // namespace engine
