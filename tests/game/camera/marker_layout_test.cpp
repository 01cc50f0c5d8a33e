// The layout that keeps markers apart: who stays, who moves, how far and which way.
#include "game/camera/marker_layout.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Vector2;

namespace {

// A 720x1280 portrait screen; edge markers ride a frame 79 px inside the sides, 141 px inside
// the top and bottom; every marker box is 132 x 132.
constexpr MarkerBox kScreen{{0, 0}, {720, 1280}};
constexpr MarkerBox kFrame{{79, 141}, {641, 1139}};
constexpr Vector2 kHalf{66, 66};
// The expectations below also write half a box plus the gap as 68, which fits a gap of 2 and a
// step of 134. A change to the gap needs those literals changed too.
constexpr float kStep = 2 * 66 + MarkerLayout::kGap;  // centre to centre of two boxes side by side

MarkerItem Floating(Vector2 at) {
  MarkerItem item;
  item.position = at;
  item.half = kHalf;
  return item;
}
MarkerItem OnEdge(Vector2 at) {
  MarkerItem item = Floating(at);
  item.onEdge = true;
  item.frame = kFrame;
  return item;
}

// Adds where the marker stood in the last frame. The flag goes with the position, because a plain
// default position could not be told from a real one.
MarkerItem OnEdge(Vector2 at, Vector2 before) {
  MarkerItem item = OnEdge(at);
  item.previous = before;
  item.hasPrevious = true;
  return item;
}

}  // namespace

TEST(MarkerLayout, MovesOnlyWhatOverlapsByTheLeastDistanceAndEdgeMarkersAlongTheEdge) {
  // Reaches down to y 1108. A badge at y 1100 goes below it, to 1108 - 66 - 2 = 1040, while an
  // edge marker at y 1139 has to keep its height and slides right to x 280 + 66 + 2 = 348.
  const MarkerBox board{{18, 1108}, {280, 1258}};
  // Covers the whole width, so no spot on the top side is free and the marker has to continue down
  // the left side, to y 1139 - 134 = 1005.
  const MarkerBox topBand{{0, 1100}, {720, 1280}};
  struct Case {
    const char* what;
    std::vector<MarkerItem> items;
    std::vector<MarkerBox> panels;
    // Same order as the items, not the order along the edge: markers at x 340, 300 and 320 expect
    // 454, 186 and 320.
    std::vector<Vector2> expected;
  };
  // Floating markers give way to earlier ones in the list, while overlapping edge markers spread
  // around their mean: 640 and 650 share 645 and end at 578 and 712. For 600, 610 and 790 that
  // spread would put the second at 672, too near 790, so the pair backs off to 522 and 656. In the
  // overflow case centres fit from 518 to 632, less than one step of 134, so the second marker has
  // to leave the side.
  const Case cases[] = {
      {"a lone marker stays", {Floating({300, 600})}, {}, {{300, 600}}},
      {"a lone edge marker stays", {OnEdge({641, 400})}, {board}, {{641, 400}}},
      {"boxes that only touch stay", {Floating({300, 600}), Floating({432, 600})}, {}, {{300, 600}, {432, 600}}},
      {"the second of two moves the shorter way, sideways",
       {Floating({300, 600}), Floating({320, 600})},
       {},
       {{300, 600}, {300 + kStep, 600}}},
      {"the second of two moves the shorter way, up",
       {Floating({300, 600}), Floating({300, 640})},
       {},
       {{300, 600}, {300, 600 + kStep}}},
      {"a badge under a panel goes below it",
       {Floating({150, 1100})},
       {board},
       {{150, 1108 - 66 - MarkerLayout::kGap}}},
      {"a moved badge stays on the screen",
       {Floating({60, 600}), Floating({70, 600})},
       {},
       {{60, 600}, {60 + kStep, 600}}},
      {"an edge marker under a panel slides along its side",
       {OnEdge({200, 1139})},
       {board},
       {{280 + 66 + MarkerLayout::kGap, 1139}}},
      // A side keeps one spacing clear at each end, where a square could meet one round the corner.
      {"an edge marker with no room on its side turns the corner",
       {OnEdge({200, 1139})},
       {topBand},
       {{79, 1139 - kStep}}},
      {"two edge markers at one spot move apart equally, keeping their order",
       {OnEdge({641, 640}), OnEdge({641, 650})},
       {},
       {{641, 645 - kStep / 2}, {641, 645 + kStep / 2}}},
      {"edge markers never land on one that overlapped nothing",
       {OnEdge({641, 600}), OnEdge({641, 610}), OnEdge({641, 790})},
       {},
       {{641, 790 - 2 * kStep}, {641, 790 - kStep}, {641, 790}}},
      {"a row of edge markers spreads around its middle",
       {OnEdge({300, 1139}), OnEdge({320, 1139}), OnEdge({340, 1139})},
       {},
       {{320 - kStep, 1139}, {320, 1139}, {320 + kStep, 1139}}},
      {"edge markers keep their order: none hops over another",
       {OnEdge({340, 141}), OnEdge({300, 141}), OnEdge({320, 141})},
       {},
       {{320 + kStep, 141}, {320 - kStep, 141}, {320, 141}}},
      {"edge markers go round a panel the shorter way",
       {OnEdge({641, 900}), OnEdge({641, 905})},
       {{{600, 700}, {720, 1139}}},
       {{641, 700 - 68 - kStep}, {641, 700 - 68}}},
      // Between two panels there is room for one: the other goes on to the nearest free stretch,
      // round the bottom corner.
      {"two pointers toward one spot keep last frame's order",
       {OnEdge({320, 141}, {320 + kStep / 2, 141}), OnEdge({321, 141}, {320 - kStep / 2, 141})},
       {},
       {{320.5f + kStep / 2, 141}, {320.5f - kStep / 2, 141}}},
      {"without a last frame they take their own order",
       {OnEdge({320, 141}), OnEdge({321, 141})},
       {},
       {{320.5f - kStep / 2, 141}, {320.5f + kStep / 2, 141}}},
      {"a full stretch passes its overflow on",
       {OnEdge({641, 575}), OnEdge({641, 580})},
       {{{600, 700}, {720, 1139}}, {{600, 141}, {720, 450}}},
       {{641, 575}, {600 - 68, 141}}},
  };
  // One layout runs all the cases in turn, so anything it carried over from one call to the next
  // would spoil a later row.
  MarkerLayout layout;
  for (const Case& c : cases) {
    // A copy, because the layout writes its results into the items and the table is const.
    std::vector<MarkerItem> items = c.items;
    layout.Resolve(items, c.panels, kScreen);
    // Stops here on a wrong count, since the loop below indexes both lists together.
    ASSERT_EQ(items.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_NEAR(items[i].placed.x, c.expected[i].x, 0.01f) << c.what << ", marker " << i;
      EXPECT_NEAR(items[i].placed.y, c.expected[i].y, 0.01f) << c.what << ", marker " << i;
      // The flag is compared with exact equality, not the tolerance used above: a marker that
      // stays must get its position back unchanged to the last bit.
      EXPECT_EQ(items[i].moved, !(items[i].placed == items[i].position)) << c.what << ", marker " << i;
    }
  }
}

// Checks rules instead of fixed positions, as the exact outcome for ten crowded markers would be
// brittle to write down.
TEST(MarkerLayout, ACrowdOfMarkersEndsWithNoOverlapsAndEveryEdgeMarkerOnTheFrame) {
  const std::vector<MarkerBox> panels = {
      {{18, 1108}, {280, 1258}}, {{265, 1174}, {455, 1258}}, {{532, 1174}, {702, 1258}}};
  std::vector<MarkerItem> items;
  // Ten leaders in much the same direction: five off the top edge, five over one street corner.
  for (int i = 0; i < 5; ++i) items.push_back(OnEdge({300.0f + 10 * i, 1139}));
  // Neighbours are 8 px and 6 px apart with boxes 132 px wide, so all five overlap one another at
  // the start.
  for (int i = 0; i < 5; ++i) items.push_back(Floating({400.0f + 8 * i, 500.0f + 6 * i}));
  MarkerLayout layout;
  layout.Resolve(items, panels, kScreen);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Built from the placed position, so the checks judge the result and not the crowded input.
    const MarkerBox a = MarkerBox::Around(items[i].placed, kHalf);
    for (const MarkerBox& p : panels) EXPECT_FALSE(a.Overlaps(p)) << "marker " << i << " on a panel";
    for (std::size_t j = i + 1; j < items.size(); ++j)
      EXPECT_FALSE(a.Overlaps(MarkerBox::Around(items[j].placed, kHalf))) << "markers " << i << " and " << j;
    if (items[i].onEdge) {
      const Vector2 p = items[i].placed;
      // An edge marker must hold one side's coordinate exactly and stay within that side's length
      // on the other axis. Exact comparison is meant: sliding may change one coordinate only.
      const bool onFrame =
          ((p.x == kFrame.min.x || p.x == kFrame.max.x) && p.y >= kFrame.min.y && p.y <= kFrame.max.y) ||
          ((p.y == kFrame.min.y || p.y == kFrame.max.y) && p.x >= kFrame.min.x && p.x <= kFrame.max.x);
      EXPECT_TRUE(onFrame) << "edge marker " << i << " at " << p.x << ", " << p.y;
    }
  }
}
