/*
 * Drives the leader's contacts by calling OnTriggerEnter with a follower's collider, so no test
 * depends on bodies really meeting. Each contact is decided from the follower's tag, the row it
 * belongs to and the GroupCount of both rows; the tests set these first and then read the rows,
 * the badges and the static match state. Row 0 is the player's. The crown test builds a bare
 * engine of its own, because it needs the leader before any set-up has run.
 */
#include "engine/render/skinned_mesh_renderer.h"
#include "support/crowd_scene.h"
#include "support/wiring_faults.h"

class Player : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    manager().StartGame();
    Step();
  }
  engine::Collider& Body(Kw_Follower& f) { return BodyOf(f.gameObject()); }
};

TEST_F(Player, StartsRunningOnScreenWithItsBadge) {
  EXPECT_TRUE(player().movementScript->enabled());
  EXPECT_EQ(player().thisAnim->currentAnimState, 2);
  EXPECT_TRUE(row(0)->isLeaderOnScreen);
  EXPECT_EQ(row(0)->indicatorInstance->group(), row(0));
  EXPECT_EQ(player().gameObject().GetComponentInChildren<engine::SkinnedMeshRenderer>()->sharedMaterial(),
            row(0)->leaderMaterial)
      << "the leader wears its row's skin";
}

// The counts decide: 3 against 2 takes the member over, 3 against 3 does not. At 0 the player dies
// even to a group whose count is also 0, while -1 does not count as empty.
TEST_F(Player, ContactOutcomes) {
  struct Case {
    const char* what;
    int playerCount;
    int group;  // -1 neutral, 0 own
    int groupCount;
    bool joins;
    bool dies;
  };
  // The deadly case has to stay last. It ends the match, and isGameEnded is expected to be false
  // in each case before it.
  const Case cases[] = {
      {"a neutral person joins", 2, -1, 0, true, false},
      {"an own member changes nothing", 2, 0, 2, false, false},
      {"a member of a group one smaller is taken over", 3, 1, 2, true, false},
      {"an equal group with members changes nothing", 3, 1, 3, false, false},
      {"below zero is not empty", -1, 2, 5, false, false},
      {"an empty player dies to any other group's member", 0, 2, 0, false, true},
  };
  float x = 0;
  for (const Case& c : cases) {
    Kw_Follower& m = Spawn(x);
    x += 4;
    if (c.group >= 0) Join(m, c.group);
    // The counts are written after Join(), so they hold exactly the numbers of the case whatever
    // joining did to them.
    if (c.group > 0) row(c.group)->GroupCount = c.groupCount;
    row(0)->GroupCount = c.playerCount;
    player().OnTriggerEnter(Body(m));
    // An own member is in row 0 before the contact as well, so the group test keeps it from
    // counting as a join.
    EXPECT_EQ(m.data == row(0) && c.group != 0, c.joins) << c.what;
    EXPECT_EQ(Kw_GameManager::isGameEnded, c.dies) << c.what;
    if (c.joins) {
      EXPECT_EQ(row(0)->GroupCount, c.playerCount + 1) << c.what;
    }
    if (c.dies) {
      EXPECT_EQ(Kw_PlayerController::killedBy, row(c.group)->LeaderName);
      EXPECT_TRUE(row(0)->isDead);
      EXPECT_FALSE(player().movementScript->enabled());
      EXPECT_EQ(player().thisAnim->currentAnimState, 0);
    }
  }
}

TEST_F(Player, TakingOverRefreshesBothBadgesAtOnce) {
  Kw_Follower& m = Spawn(0);
  Join(m, 1);
  row(1)->GroupCount = 2;
  row(0)->GroupCount = 3;
  player().OnTriggerEnter(Body(m));
  // Read without a frame in between: the contact itself must rewrite both texts, from 2 to 1 and
  // from 3 to 4.
  EXPECT_EQ(row(1)->indicatorInstance->onScreenText->text, "1");
  EXPECT_EQ(row(0)->indicatorInstance->onScreenText->text, "4");
  EXPECT_EQ(m.gameObject().layer(), row(0)->PhysicsLayerID);
}

TEST_F(Player, OnlyTagsContainingFollowersCount) {
  Kw_Follower& m = Spawn(0);
  // The same follower is offered twice. Only the second tag contains "Followers", so a final count
  // of 1 means that the first contact was ignored.
  for (const char* tag : {"Follower", "CityFollowersCrowd"}) {
    m.gameObject().tag = tag;
    player().OnTriggerEnter(Body(m));
  }
  EXPECT_EQ(m.data, row(0)) << "a tag with Followers among other letters counts";
  EXPECT_EQ(row(0)->GroupCount, 1) << "the tag without the final s did not";
}

TEST_F(Player, NothingJoinsAfterTheMatchAndKilledByIsEmptyAfterATimeOut) {
  // The match ends here without a killer, so a contact that still counted would show up as a new
  // follower.
  manager().StopGameByTimeOut();
  Kw_Follower& m = Spawn(0);
  player().OnTriggerEnter(Body(m));
  EXPECT_FALSE(m.isFollowingLeader);
  EXPECT_TRUE(Kw_PlayerController::killedBy.empty());
}

TEST(PlayerCrowns, EveryCrownIsHiddenAndTheLastOneIsKept) {
  engine::Engine e;
  engine::Log::SetStderr(false);
  Kw_GameManager::Instance = nullptr;
  engine::Object& root = e.CreateObject("GameManager");
  ExpectWiringFaults faults;
  auto& gm = root.AddComponent<Kw_GameManager>();  // enabled before its roster is filled in
  // Enabling the manager with an empty roster reports one fault. The test expects it and then adds
  // the row by hand, since SetUp() below fills in row 0.
  EXPECT_EQ(faults.Count("the roster has no player row"), 1);
  gm.data.push_back(std::make_shared<Kw_GroupData>());
  Kw_GameManager::Instance = gm;
  engine::Object& leader = e.CreateObject("Player");
  auto& pc = leader.AddComponent<Kw_PlayerController>();
  engine::Object& first = e.CreateObject("Crown", &leader.transform());
  engine::Object& hat = e.CreateObject("Hat", &leader.transform());
  // Sits one level deeper and has "Crown" only as part of its name, so the search must go through
  // all descendants and match partial names. Being found last, it is the one the row keeps.
  engine::Object& second = e.CreateObject("Big Crown", &hat.transform());
  pc.SetUp();
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  EXPECT_EQ(gm.data[0]->crownObj.Get(), &second);
  EXPECT_EQ(gm.data[0]->groupLeader.Get(), &leader);
  engine::Log::SetStderr(true);
}
