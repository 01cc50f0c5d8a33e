/*
 * Runs two loops that hand out work in order while extra stages get items a fixed lead ahead of
 * the step. LoopAhead is driven over bare indices, and ForEach over components in the fixture's
 * engine. Callbacks record what they are handed, so the comparisons cover order as well as
 * membership.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/crowd_loop.h"
#include "engine/core/object.h"
#include "engine/ecs/system.h"
#include "support/test_world.h"

namespace {

struct Member : engine::Component {
  int id = 0;
};

class CrowdLoop : public TestWorld {
 protected:
  /// Members 0..n-1, one object each; `off` members are disabled, `hidden` objects inactive.
  void MakeCrowd(int n, std::vector<int> off = {}, std::vector<int> hidden = {}) {
    for (int i = 0; i < n; ++i) {
      engine::Object& o = engine::CreateObject("member");
      Member& m = o.AddComponent<Member>();
      m.id = i;
      for (int k : off)
        if (k == i) m.SetEnabled(false);
      for (int k : hidden)
        if (k == i) o.SetActive(false);
    }
  }
};

TEST(LoopAhead, EachStageIsHandedTheIndexItsLeadAheadAndNeverPastTheEnd) {
  for (std::size_t n : {0u, 1u, 3u, 4u, 10u}) {
    std::vector<std::size_t> order, two, five;
    engine::LoopAhead(
        n, [](std::size_t j) { return j; }, [&](std::size_t i) { order.push_back(i); },
        engine::PrefetchAhead<2>([&](std::size_t j) { two.push_back(j); }),
        engine::PrefetchAhead<5>([&](std::size_t j) { five.push_back(j); }));
    std::vector<std::size_t> all, from2, from5;
    for (std::size_t i = 0; i < n; ++i) all.push_back(i);
    // A stage starts at its own lead: with n = 4 the lead of 2 gets 2 and 3 and the lead of 5 gets
    // nothing.
    for (std::size_t i = 2; i < n; ++i) from2.push_back(i);
    for (std::size_t i = 5; i < n; ++i) from5.push_back(i);
    EXPECT_EQ(order, all) << n;
    EXPECT_EQ(two, from2) << n;
    EXPECT_EQ(five, from5) << n;
  }
}

TEST_F(CrowdLoop, StepsEnabledMembersOnActiveObjectsInCreationOrderAndAsksAheadForAll) {
  MakeCrowd(6, /*off=*/{1}, /*hidden=*/{4});
  std::vector<int> stepped, asked;
  engine::ForEach<Member>(
      engine, [&](Member& m) { stepped.push_back(m.id); },
      engine::PrefetchAhead<3>([&](const Member& m) { asked.push_back(m.id); }));
  EXPECT_EQ(stepped, (std::vector<int>{0, 2, 3, 5}));
  // The stage reads ahead whatever lies there: a disabled member costs a wasted hint, not a miss.
  EXPECT_EQ(asked, (std::vector<int>{3, 4, 5}));
}

TEST_F(CrowdLoop, MembersMadeDuringTheLoopWaitForTheNext) {
  MakeCrowd(2);
  int steps = 0;
  // Each step adds one enabled member, so the first pass steps 2 and leaves 4, and the second
  // steps those 4. A loop that read its end afresh would go on feeding itself.
  auto spawn = [&](Member&) {
    ++steps;
    engine::CreateObject("late").AddComponent<Member>().id = 100 + steps;
  };
  engine::ForEach<Member>(engine, spawn);
  EXPECT_EQ(steps, 2);
  steps = 0;
  engine::ForEach<Member>(engine, spawn);
  EXPECT_EQ(steps, 4);
}

}  // namespace
