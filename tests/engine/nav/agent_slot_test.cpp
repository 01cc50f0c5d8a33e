// A corridor led on to a new target without a search: cut where the target's polygon lies on
// it, or taken one polygon on past its end, a few times between searches. Whatever it does,
// the corridor must stay a chain of neighbouring polygons from the agent to the target.
#include "engine/nav/agent_slot.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/baked_blocks.h"

namespace engine {
namespace {

constexpr int kMaxPath = 64;

class AgentSlotTest : public BakedBlocks {
 protected:
  void SetUp() override {
    BakedBlocks::SetUp();
    if (HasFatalFailure()) return;
    // Corner to corner through the grid of blocks.
    const float a[3] = {-18, 0, -18}, b[3] = {18, 0, 18};
    int n = 0;
    path.resize(kMaxPath);
    ASSERT_TRUE(dtStatusSucceed(
        query->findPath(PolyAt(a[0], a[2]), PolyAt(b[0], b[2]), a, b, &filter, path.data(), &n, kMaxPath)));
    path.resize(static_cast<std::size_t>(n));
    ASSERT_GE(path.size(), 6u) << "the fixture needs a corridor of some length";
    ResetSlot();
  }

  /// An agent at the corridor's start that holds the corridor to its end.
  void ResetSlot() {
    slot = AgentSlot{};
    slot.corridor = std::make_unique<PathCorridor>(kMaxPath);
    float end[3];
    Centre(path.back(), end);
    slot.corridor->SetCorridor(end, path.data(), static_cast<int>(path.size()));
    slot.hasCorridor = true;
    slot.onMesh = true;
    slot.status = NavMeshPathStatus::Complete;
  }

  /// Sets the slot's target to the middle of `ref` and leads its corridor there.
  bool LeadTo(dtPolyRef ref) {
    slot.targetRef = ref;
    Centre(ref, slot.target);
    slot.cornerValid = true;
    return slot.LeadCorridorToTarget(*mesh, filter, scratch);
  }

  std::vector<dtPolyRef> Corridor() const {
    return {slot.corridor->path(), slot.corridor->path() + slot.corridor->pathCount()};
  }

  /// A neighbour of `ref` that is not in `avoid` and borders none of `apart`.
  dtPolyRef NeighbourOutside(dtPolyRef ref, const std::vector<dtPolyRef>& avoid,
                             const std::vector<dtPolyRef>& apart = {}) const {
    for (dtPolyRef n : Neighbours(ref)) {
      if (std::find(avoid.begin(), avoid.end(), n) != avoid.end()) continue;
      if (std::any_of(apart.begin(), apart.end(), [&](dtPolyRef p) { return p == n || Linked(p, n); })) continue;
      return n;
    }
    return 0;
  }

  /// The corridor leads from the agent's polygon to the target, neighbour by neighbour.
  ::testing::AssertionResult LeadsToTarget() const {
    const std::vector<dtPolyRef> c = Corridor();
    if (c.empty() || c.front() != path.front()) return ::testing::AssertionFailure() << "it left the agent's polygon";
    if (c.back() != slot.targetRef) return ::testing::AssertionFailure() << "it ends elsewhere than the target";
    for (std::size_t i = 1; i < c.size(); ++i)
      if (!Linked(c[i - 1], c[i]))
        return ::testing::AssertionFailure() << "polygons " << i - 1 << " and " << i << " do not meet";
    if (!dtVequal(slot.corridor->target(), slot.target)) return ::testing::AssertionFailure() << "not at the new point";
    if (slot.status != NavMeshPathStatus::Complete || slot.cornerValid || slot.arrived)
      return ::testing::AssertionFailure() << "the slot still describes the old path";
    return ::testing::AssertionSuccess();
  }

  std::vector<dtPolyRef> path;
  std::vector<dtPolyRef> scratch = std::vector<dtPolyRef>(kMaxPath);
  AgentSlot slot;
};

TEST_F(AgentSlotTest, ATargetOnOrJustPastTheCorridorNeedsNoSearch) {
  const auto upTo = [&](std::size_t n) { return std::vector<dtPolyRef>(path.begin(), path.begin() + n); };
  const dtPolyRef past = NeighbourOutside(path.back(), path);
  ASSERT_NE(past, 0u);
  std::vector<dtPolyRef> onePast = path;
  onePast.push_back(past);
  struct Case {
    std::string name;
    dtPolyRef target;
    std::vector<dtPolyRef> corridor;
  };
  const std::vector<Case> cases = {
      {"moved within the last polygon", path.back(), path},
      {"moved back to a polygon half way", path[path.size() / 2], upTo(path.size() / 2 + 1)},
      {"came to the agent's own polygon", path.front(), upTo(1)},
      {"stepped past the end", past, onePast},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ResetSlot();
    EXPECT_TRUE(LeadTo(k.target));
    EXPECT_EQ(Corridor(), k.corridor);
    EXPECT_TRUE(LeadsToTarget());
  }
}

TEST_F(AgentSlotTest, ATargetFartherAwayOrWithoutAUsableCorridorIsLeftToTheSearch) {
  const dtPolyRef past = NeighbourOutside(path.back(), path);
  std::vector<dtPolyRef> avoid = path;
  avoid.push_back(past);
  const dtPolyRef twoPast = NeighbourOutside(past, avoid, {path.back()});
  ASSERT_NE(twoPast, 0u);
  struct Case {
    std::string name;
    std::function<void()> prepare;
    dtPolyRef target;
  };
  const std::vector<Case> cases = {
      {"two polygons past the end", [] {}, twoPast},
      {"no path yet", [&] { slot.hasCorridor = false; }, past},
      {"a path from a mesh since rebaked", [&] { slot.stale = true; }, past},
      {"nothing under the target", [] {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ResetSlot();
    k.prepare();
    slot.targetRef = k.target;
    if (k.target) Centre(k.target, slot.target);
    EXPECT_FALSE(slot.LeadCorridorToTarget(*mesh, filter, scratch));
    EXPECT_EQ(Corridor(), path) << "the corridor is kept as it was";
  }
}

TEST_F(AgentSlotTest, ACorridorLedOnPolygonByPolygonIsSearchedAgainAfterAFew) {
  // A target that keeps stepping into the next polygon, away from the corridor, from the middle
  // of the square where there is room to step on.
  path.resize(path.size() / 2 + 1);
  ResetSlot();
  int led = 0;
  for (;;) {
    const dtPolyRef next = NeighbourOutside(Corridor().back(), Corridor());
    ASSERT_NE(next, 0u) << "the fixture ran out of polygons";
    if (!LeadTo(next)) break;
    ASSERT_TRUE(LeadsToTarget());
    ++led;
    ASSERT_LT(led, 20);
  }
  EXPECT_GE(led, 2) << "a target that steps on is followed a few times";
  EXPECT_LE(led, 8) << "but not for ever: the way it went is not the shortest";

  // A search's answer starts the count again.
  const std::vector<dtPolyRef> searched = Corridor();
  slot.TakePath(slot.targetRef, searched.data(), static_cast<int>(searched.size()), true, *query, scratch);
  const dtPolyRef next = NeighbourOutside(Corridor().back(), Corridor());
  ASSERT_NE(next, 0u);
  EXPECT_TRUE(LeadTo(next));
  EXPECT_TRUE(LeadsToTarget());
}

}  // namespace
}  // namespace engine
