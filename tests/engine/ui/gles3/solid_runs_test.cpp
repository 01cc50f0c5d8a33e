// Plain fills are told from pictures a triangle at a time, and the runs keep the drawing order.
#include "engine/ui/gles3/solid_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::string corners;  // one letter per index: 'w' on the white pixel, 'g' on a glyph
  std::uint32_t first;
  std::vector<engine::TriangleRun> runs;
};

TEST(SolidRuns, RunsFollowTheTrianglesInOrder) {
  const Case cases[] = {
      {"", 0, {}},
      {"www", 0, {{0, 3, true}}},
      {"ggg", 0, {{0, 3, false}}},
      // One corner off the white pixel makes the triangle a picture.
      {"wwg", 0, {{0, 3, false}}},
      {"wwwwwwgggwww", 0, {{0, 6, true}, {6, 3, false}, {9, 3, true}}},
      {"gggwgwggg", 0, {{0, 9, false}}},
      // A command that starts further on in the index buffer.
      {"xxxxwwwggg", 4, {{4, 3, true}, {7, 3, false}}},
      // A stray index that makes no triangle is left out.
      {"wwwww", 0, {{0, 3, true}}},
  };
  std::vector<engine::TriangleRun> out{{99, 99, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corners);
    const auto count = static_cast<std::uint32_t>(c.corners.size()) - c.first;
    engine::SplitSolidRuns([&](std::uint32_t i) { return c.corners.at(i) == 'w'; }, c.first, count, out);
    ASSERT_EQ(out.size(), c.runs.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k].first, c.runs[k].first) << k;
      EXPECT_EQ(out[k].count, c.runs[k].count) << k;
      EXPECT_EQ(out[k].solid, c.runs[k].solid) << k;
    }
  }
}

}  // namespace
