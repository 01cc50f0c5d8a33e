/*
 * Exercises the waypoint registry, the random and remapping helpers, a delayed callback and the
 * defaults of a new group record. The waypoint tests build a registry of child nodes and then
 * collect explicitly, because a random pick draws from the collected list. Random results are
 * judged by what must hold for any draw, such as membership, spread and bounds, and the shuffle is
 * seeded. The callback test advances game time in steps around the delay.
 */
#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "game/match/extension_methods.h"
#include "game/match/kw_ace_helper.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_group_data.h"
#include "support/test_world.h"
#include "support/wiring_faults.h"

using engine::Vector3;

class Waypoints : public TestWorld {
 protected:
  // Creates the nodes as children but does not collect them; a test has to call
  // startCollectingNodes before it reads the list.
  Kw_AllNodes& Registry(int nodes) {
    engine::Object& root = engine.CreateObject("Nodes");
    auto& r = root.AddComponent<Kw_AllNodes>();
    for (int i = 0; i < nodes; ++i) engine.CreateObject("Node", &root.transform());
    return r;
  }
};

TEST_F(Waypoints, CollectingListsEveryActiveChildAndAppendsOnASecondRun) {
  engine::ScopedLogCapture log;
  Kw_AllNodes& r = Registry(3);
  // A fourth child that must not be listed: the first run yields 3, not 4.
  engine::Object& inactive = engine.CreateObject("Hidden", &r.transform());
  inactive.SetActive(false);
  r.startCollectingNodes();
  EXPECT_EQ(r.Nodes.size(), 3u);
  EXPECT_EQ(Kw_AllNodes::Instance.Get(), &r);
  // The list is not cleared first, so the same three nodes are added again and the size goes from
  // 3 to 6. Calling it twice thus leaves duplicates.
  r.startCollectingNodes();
  EXPECT_EQ(r.Nodes.size(), 6u);
  EXPECT_EQ(log.Count("Node child count is 3"), 1);
  EXPECT_EQ(log.Count("Node child count is 6"), 1);
}

TEST_F(Waypoints, RandomNodeIsUniformOverNodesAndNullWhenThereAreNone) {
  Kw_AllNodes& one = Registry(1);
  one.startCollectingNodes();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(one.getOneRandomNode(), one.Nodes[0].Get());

  Kw_AllNodes& four = Registry(4);
  four.startCollectingNodes();
  std::vector<int> hits(4);
  for (int i = 0; i < 4000; ++i) {
    engine::Transform* n = four.getOneRandomNode();
    // Exactly one match proves that the pick is in the list, is not null and is not listed twice.
    int matched = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      hits[k] += four.Nodes[k].Get() == n;
      matched += four.Nodes[k].Get() == n;
    }
    ASSERT_EQ(matched, 1);
  }
  // 4000 draws over 4 nodes average 1000 each with a standard deviation of about 27, so 150 leaves
  // ample room for chance yet catches a node that is skipped or favoured.
  for (int h : hits) EXPECT_NEAR(h, 1000, 150);

  engine::ScopedLogCapture log;
  ExpectWiringFaults faults;
  // Nothing is collected here, so the list is empty. The pick returns null and reports the problem
  // once, which callers have to be ready for.
  Kw_AllNodes& none = Registry(0);
  EXPECT_EQ(none.getOneRandomNode(), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(faults.Count("no waypoint nodes"), 1);
}

TEST(RandomHelpers, IndexShuffleAndBoxPoint) {
  // A fixed seed keeps the shuffle repeatable; with a free one the order could, rarely, come out
  // unchanged and fail the inequality below.
  engine::Random::InitState(5);
  // An empty list gives 0, which is not a valid index into it, so the caller must check for
  // emptiness first.
  EXPECT_EQ(Kw_AceHelper::GetRandomNumberFromArray(std::vector<int>{}), 0);

  std::vector<int> empty, single{7}, many{1, 2, 3, 4, 5, 6, 7, 8};
  Kw_AceHelper::randomizeList(empty);
  Kw_AceHelper::randomizeList(single);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(single, std::vector<int>{7});
  std::vector<int> shuffled = many;
  Kw_AceHelper::randomizeList(shuffled);
  EXPECT_NE(shuffled, many);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, many) << "a shuffle keeps every item";

  engine::Engine e;
  engine::Transform& box = e.CreateObject("box").transform();
  box.SetLocalPosition({10, 0, -4});
  box.SetLocalScale({2, 1, 3});
  // Centre (1, 0, 0) scaled by 2 is 12; size (2, 4, 2) scaled gives half extents (2, 2, 3).
  for (int i = 0; i < 200; ++i) {
    // The box's position is added after scaling: x runs 12 ± 2, y 0 ± 2 and z -4 ± 3, which are
    // the limits tested.
    const Vector3 p = Kw_AceHelper::GetRandomPointInBox(box, {1, 0, 0}, {2, 4, 2});
    ASSERT_TRUE(p.x >= 10 && p.x <= 14 && p.y >= -2 && p.y <= 2 && p.z >= -7 && p.z <= -1)
        << p.x << "," << p.y << "," << p.z;
  }
}

TEST(Remapping, MapsLinearlyAndClampsOnlyTheUpperEnd) {
  struct Case {
    float value, from1, to1, from2, to2, remap, clamped;
  };
  const Case cases[] = {
      {5, 0, 10, 100, 200, 150, 150},
      {15, 0, 10, 0, 100, 150, 100},
      {-5, 0, 10, 0, 100, -50, -50},
  };
  // 15 on a 0 to 10 range maps to 150 and is cut to 100, but -5 maps to -50 in both functions. A
  // caller that needs a lower limit has to apply it.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.remap);
    EXPECT_FLOAT_EQ(ExtensionMethods::RemapClamped(c.value, c.from1, c.to1, c.from2, c.to2), c.clamped);
  }
}

class DelayedCallback : public TestWorld {};

TEST_F(DelayedCallback, CallsBackOnceAfterTheDelayUnlessItsComponentIsDisabled) {
  // A bare component, needed because a coroutine runs on one and follows its enabled state.
  struct Host : engine::Component {};
  Host& runs = engine.CreateObject("runs").AddComponent<Host>();
  Host& disabled = engine.CreateObject("disabled").AddComponent<Host>();
  int ran = 0, skipped = 0;
  runs.StartCoroutine(Kw_AceHelper::waitThenCallback(0.7f, [&] { ++ran; }));
  disabled.StartCoroutine(Kw_AceHelper::waitThenCallback(0.7f, [&] { ++skipped; }));
  // Disabled after its coroutine has started, so this covers a wait already under way, not a
  // refused start.
  disabled.SetEnabled(false);
  // Time stands at 0.6 s, short of the 0.7 s delay; the next 0.2 s crosses it. The 2 s after that
  // would reveal a repeated call.
  StepSeconds(0.6f);
  EXPECT_EQ(ran, 0);
  StepSeconds(0.2f);
  EXPECT_EQ(ran, 1);
  StepSeconds(2);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(skipped, 0);

  // This routine is not started on a component; it exists to show that a wait cannot be rewound
  // and used again.
  engine::Routine r = Kw_AceHelper::waitThenCallback(0.1f, [&] { ++ran; });
  EXPECT_THROW(r.Reset(), engine::NotSupportedError);
}

TEST(GroupRecord, FreshDefaults) {
  const Kw_GroupData fresh;
  // The group count begins at 1 while the kill count begins at 0, and the three handles below
  // start out empty.
  EXPECT_EQ(fresh.GroupCount, 1);
  EXPECT_EQ(fresh.KillCount, 0);
  EXPECT_FALSE(fresh.isDead);
  EXPECT_FALSE(fresh.isLeaderOnScreen);
  EXPECT_FALSE(fresh.groupLeader);
  EXPECT_FALSE(fresh.indicatorInstance);
  EXPECT_FALSE(fresh.crownObj);
}
