/*
 * Checks how a person changes groups on contact, and what the change does to group sizes, physics
 * layers, badges and looks. Each test begins in a started match with an empty street, spawns
 * people and puts them in groups with Join. Where exact sizes or ages matter, GroupCount and
 * timeSinceGotLeader are overwritten after Join, so that the written values stand whatever joining
 * did to them. Most contacts are direct calls to OnTriggerEnter, which keeps physics out of the
 * outcome; one test lets the collision matrix deliver them.
 */
#include <functional>
#include <string>

#include "engine/render/skinned_mesh_renderer.h"
#include "support/crowd_scene.h"

using engine::Vector3;

namespace {
// Returns the material's address, so looks are compared by identity, not by colour. The person
// must have a skinned mesh renderer among its children, as the result is used directly.
const engine::Material* LookOf(Kw_Follower& f) {
  return f.gameObject().GetComponentInChildren<engine::SkinnedMeshRenderer>()->sharedMaterial().get();
}
}  // namespace

class Follower : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    manager().StartGame();
  }
};

TEST_F(Follower, StartsNeutralNumberedAndHeadingForANode) {
  Kw_Follower& a = Spawn(0);
  Kw_Follower& b = Spawn(3);
  EXPECT_EQ(a.name(), "Follower 1") << "the count is reset at match start";
  EXPECT_EQ(b.name(), "Follower 2");
  EXPECT_EQ(Kw_Follower::TotalFollowersCount, 2);
  EXPECT_FALSE(a.isFollowingLeader);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(LookOf(a), neutralLook.get());
  ASSERT_TRUE(a.target);
  EXPECT_EQ(a.gameObject().layer(), layers::kNeutral);
  EXPECT_EQ(engine::NavMesh::pathfindingIterationsPerFrame(), Kw_Follower::kPathfindingIterationsPerFrame);
}

TEST_F(Follower, MemberOfALargerGroupTakesOverAMemberOfASmallerOne) {
  Kw_Follower& s = Spawn(0);
  Kw_Follower& m = Spawn(3);
  Join(s, 1);
  Join(m, 2);
  row(1)->GroupCount = 5;
  row(2)->GroupCount = 3;
  StepSeconds(1.0f);  // both joined long enough ago; looks applied
  s.timeSinceGotLeader = m.timeSinceGotLeader = engine::Time::time() - 2;

  s.OnTriggerEnter(BodyOf(m.gameObject()));
  // By now m belongs to row 1 as well, so this contact is between two members of one group and the
  // counts stay 6 and 2 instead of moving twice.
  m.OnTriggerEnter(BodyOf(s.gameObject()));  // the smaller side's contact changes nothing
  EXPECT_EQ(row(2)->GroupCount, 2);
  EXPECT_EQ(row(1)->GroupCount, 6);
  EXPECT_EQ(m.data, row(1));
  EXPECT_EQ(m.gameObject().layer(), row(1)->PhysicsLayerID);
  EXPECT_EQ(m.target.Get(), &row(1)->groupLeader->transform());
  EXPECT_EQ(row(2)->indicatorInstance->onScreenText->text, "2") << "badges refresh in the same step";
  EXPECT_EQ(row(1)->indicatorInstance->onScreenText->text, "6");
  EXPECT_EQ(LookOf(m), row(2)->leaderMaterial.get()) << "the look waits 0.7 s";
  StepSeconds(0.8f);
  EXPECT_EQ(LookOf(m), row(1)->leaderMaterial.get());
}

TEST_F(Follower, ContactsThatChangeNothing) {
  struct Case {
    const char* what;
    int toucherGroup;  // -1 neutral
    int touchedGroup;
    int toucherCount, touchedCount;
    float joinedAgo;
  };
  const Case cases[] = {
      {"equal sizes leave each other alone", 1, 2, 3, 3, 2},
      {"a larger group is not taken", 1, 2, 3, 4, 2},
      {"a neutral toucher converts nobody", -1, -1, 0, 0, 2},
      {"a member that joined under a second ago converts nobody", 1, -1, 3, 0, 0.5f},
      {"the same group", 1, 1, 3, 3, 2},
  };
  float x = 0;
  for (const Case& c : cases) {
    Kw_Follower& s = Spawn(x);
    Kw_Follower& m = Spawn(x + 3);
    x += 10;
    if (c.toucherGroup >= 0) Join(s, c.toucherGroup);
    if (c.touchedGroup >= 0) Join(m, c.touchedGroup);
    // Rows are reused from case to case, so the sizes are written again after joining; the
    // same-group case writes 3 to row 1 twice.
    if (c.toucherGroup >= 0) row(c.toucherGroup)->GroupCount = c.toucherCount;
    if (c.touchedGroup >= 0) row(c.touchedGroup)->GroupCount = c.touchedCount;
    s.timeSinceGotLeader = engine::Time::time() - c.joinedAgo;
    const GroupRef before = m.data;
    s.OnTriggerEnter(BodyOf(m.gameObject()));
    EXPECT_EQ(m.data, before) << c.what;
    if (c.touchedGroup >= 0) {
      EXPECT_EQ(row(c.touchedGroup)->GroupCount, c.touchedCount) << c.what;
    }
  }
}

TEST_F(Follower, AFreshMemberConvertsOnceItsFirstSecondHasPassed) {
  Kw_Follower& s = Spawn(0);
  Kw_Follower& m = Spawn(3);
  Join(s, 1);
  // Half a second old is too young; the 0.6 s below makes it 1.1 s, past the one-second wait.
  s.timeSinceGotLeader = engine::Time::time() - 0.5f;
  s.OnTriggerEnter(BodyOf(m.gameObject()));
  EXPECT_FALSE(m.isFollowingLeader);
  StepSeconds(0.6f);
  s.OnTriggerEnter(BodyOf(m.gameObject()));
  EXPECT_TRUE(m.isFollowingLeader);
  EXPECT_EQ(m.data, row(1));
  EXPECT_EQ(row(1)->GroupCount, 2);
}

TEST_F(Follower, NoContactConvertsAfterTheMatchHasEnded) {
  Kw_Follower& s = Spawn(0);
  Kw_Follower& m = Spawn(3);
  Join(s, 1);
  manager().StopGameByTimeOut();
  s.OnTriggerEnter(BodyOf(m.gameObject()));
  EXPECT_FALSE(m.isFollowingLeader);
}

TEST_F(Follower, ConvertedTwiceWithinTheDelayEndsWithTheLaterLook) {
  Kw_Follower& m = Spawn(3);
  Join(m, 1);
  StepSeconds(0.3f);
  // The first look change is due at 0.7 s and the second at 1.0 s. The check at 0.8 s falls
  // between them and already finds row 2's material, so the change reads the material when it
  // runs, not when it was asked for.
  Join(m, 2);
  StepSeconds(0.5f);  // the first change has run, with the later material
  EXPECT_EQ(LookOf(m), row(2)->leaderMaterial.get());
  StepSeconds(0.5f);
  EXPECT_EQ(LookOf(m), row(2)->leaderMaterial.get());
}

TEST_F(Follower, ALosingGroupWithoutABadgeIsLoggedAndTheConversionGoesOn) {
  Kw_Follower& s = Spawn(0);
  Kw_Follower& m = Spawn(3);
  Join(s, 1);
  Join(m, 2);
  row(1)->GroupCount = 5;
  row(2)->GroupCount = 1;
  // Clears the reference before the contact; the count still falls from 1 to 0, so the missing
  // badge doesn't cut the takeover short.
  row(2)->indicatorInstance = nullptr;
  engine::ScopedLogCapture log;
  s.OnTriggerEnter(BodyOf(m.gameObject()));
  EXPECT_EQ(log.Count("follwInstnace " + m.name()), 1);
  EXPECT_EQ(m.data, row(1));
  EXPECT_EQ(row(2)->GroupCount, 0);
}

TEST_F(Follower, TouchingInTheWorldConvertsThroughTheCollisionMatrix) {
  Kw_Follower& member = Spawn(0);
  Join(member, 1);
  Kw_Follower& neutral = Spawn(0.6f);
  Kw_Follower& far = Spawn(5);
  Step(3);
  EXPECT_EQ(neutral.data, row(1)) << "a member brushing a neutral person takes it in";
  EXPECT_FALSE(far.isFollowingLeader);
  EXPECT_EQ(row(1)->GroupCount, 2);
}

TEST_F(Follower, APersonWalkingNeutralInItsOldGroupCostsThatGroupNothingWhenTakenIn) {
  // After a match every member walks neutral but keeps its group; in the next match of the
  // scene any taker takes such a person in as a neutral one, by the same join step.
  struct Case {
    const char* taker;
    std::function<void(Kw_Follower&)> touch;
    int takerRow;
  };
  StepSeconds(Kw_Leader::kGraceSeconds + 0.1f);  // past the computer leaders' first seconds
  Kw_Follower& member = Spawn(30);
  Join(member, 1);
  const Case cases[] = {
      {"a member", [&](Kw_Follower& m) { member.OnTriggerEnter(BodyOf(m.gameObject())); }, 1},
      {"a computer leader",
       [&](Kw_Follower& m) { row(1)->groupLeader->GetComponent<Kw_Leader>()->OnTriggerEnter(BodyOf(m.gameObject())); },
       1},
      {"the player's leader", [&](Kw_Follower& m) { player().OnTriggerEnter(BodyOf(m.gameObject())); }, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taker);
    Kw_Follower& m = Spawn(x);
    x += 10;
    Join(m, 2);
    m.isFollowingLeader = false;  // the match ended: walking again, still in row 2
    row(2)->GroupCount = 4;
    // Read just before the touch, since row 1 is the taker in two cases and has already grown by
    // the second.
    const int takers = row(c.takerRow)->GroupCount;
    c.touch(m);
    EXPECT_EQ(m.data, row(c.takerRow));
    EXPECT_TRUE(m.isFollowingLeader);
    EXPECT_EQ(row(c.takerRow)->GroupCount, takers + 1);
    EXPECT_EQ(row(2)->GroupCount, 4) << "only a following member's group loses it";
  }
}
