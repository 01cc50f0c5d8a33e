/*
 * Checks what a computer leader does on contact, how it picks where to go, and how it stops with
 * the match. Setup starts a match with no people and fetches the leader of row 1; row 0 is the
 * player's. Contact tests set GroupCount by hand and call OnTriggerEnter, most of them after
 * waiting out the opening seconds in which contacts are ignored. Goal tests move transforms or
 * swap the goal, then read the destination of the navigation agent.
 */
#include "support/crowd_scene.h"

using engine::Vector3;

class Leader : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    manager().StartGame();
    Step();
    ai = row(1)->groupLeader->GetComponent<Kw_Leader>();
  }
  void PastGrace() { StepSeconds(Kw_Leader::kGraceSeconds + 0.1f); }
  engine::Collider& PlayerBody() { return BodyOf(row(0)->groupLeader.Get()[0]); }
  Kw_Leader* ai = nullptr;
};

TEST_F(Leader, StartsInItsGroupsLookWithItsCrownHiddenAndRunning) {
  EXPECT_EQ(ai->scanTrigger->data, row(1));
  EXPECT_EQ(ai->KwAnimationController->currentAnimState, 2);
  ASSERT_TRUE(row(1)->crownObj);
  EXPECT_FALSE(row(1)->crownObj->activeSelf());
  EXPECT_EQ(ai->currentState, LeaderStates::getFollowers);
}

TEST_F(Leader, AnEmptyLeaderTouchedByThePlayersLeaderDiesIfThePlayerHasMembers) {
  PastGrace();
  row(1)->GroupCount = 0;
  row(0)->GroupCount = 0;
  // With both groups empty the contact does nothing; the same contact at 3 against 0 is a kill.
  ai->OnTriggerEnter(PlayerBody());
  EXPECT_FALSE(row(1)->isDead) << "an empty player kills nobody";
  row(0)->GroupCount = 3;
  ai->OnTriggerEnter(PlayerBody());
  EXPECT_TRUE(row(1)->isDead);
  EXPECT_FALSE(ai->gameObject().activeSelf());
  EXPECT_FALSE(row(1)->indicatorInstance->gameObject().activeSelf()) << "its badge hides";
  EXPECT_EQ(row(0)->KillCount, 1);
}

TEST_F(Leader, NothingHappensDuringTheFirstFiveSeconds) {
  // Four seconds plus the setup frame stay inside the grace period. The contacts below would
  // otherwise kill the leader or take in the neutral person.
  StepSeconds(4);
  row(1)->GroupCount = 0;
  row(0)->GroupCount = 3;
  ai->OnTriggerEnter(PlayerBody());
  Kw_Follower& neutral = Spawn(0);
  ai->OnTriggerEnter(BodyOf(neutral.gameObject()));
  EXPECT_FALSE(row(1)->isDead);
  EXPECT_FALSE(neutral.isFollowingLeader);
}

TEST_F(Leader, ContactsWithMembersOfOtherGroups) {
  PastGrace();
  Kw_Follower& big = Spawn(0);
  Kw_Follower& small = Spawn(3);
  Join(big, 2);
  Join(small, 3);
  // Sizes 4, 6 and 3: the member of the group of 6 can't be taken, and the one from the group of 3
  // can, which moves the counts to 5 and 2.
  row(1)->GroupCount = 4;
  row(2)->GroupCount = 6;
  row(3)->GroupCount = 3;
  ai->OnTriggerEnter(BodyOf(big.gameObject()));
  EXPECT_EQ(big.data, row(2)) << "a leader with members is not killed";
  EXPECT_FALSE(row(1)->isDead);
  ai->OnTriggerEnter(BodyOf(small.gameObject()));
  EXPECT_EQ(small.data, row(1));
  EXPECT_EQ(row(1)->GroupCount, 5);
  EXPECT_EQ(row(3)->GroupCount, 2);
  EXPECT_EQ(small.gameObject().layer(), row(1)->PhysicsLayerID);

  row(1)->GroupCount = 0;
  ai->OnTriggerEnter(BodyOf(big.gameObject()));
  EXPECT_TRUE(row(1)->isDead);
  EXPECT_EQ(row(2)->KillCount, 1) << "the kill goes to the larger group";
}

TEST_F(Leader, AnEmptyLeaderTakesInANeutralPerson) {
  PastGrace();
  row(1)->GroupCount = 0;
  Kw_Follower& neutral = Spawn(0);
  ai->OnTriggerEnter(BodyOf(neutral.gameObject()));
  EXPECT_EQ(neutral.data, row(1));
  EXPECT_EQ(row(1)->GroupCount, 1);
  EXPECT_EQ(neutral.target.Get(), &ai->transform());
}

TEST_F(Leader, ChasesThePlayerWhileOnScreenAndLargerThenReturnsToItsGoals) {
  // Larger and on screen, 10 against 7, it chases; taking away only the screen flag below ends the
  // chase.
  row(1)->GroupCount = 10;
  row(0)->GroupCount = 7;
  row(1)->isLeaderOnScreen = true;
  engine::Transform& playerBody = row(0)->groupLeader->transform();
  playerBody.SetPosition({15, 0, 15});
  StepSeconds(0.1f);
  EXPECT_LT(Vector3::Distance(ai->GetComponent<engine::NavMeshAgent>()->destination(), playerBody.position()), 0.5f);
  EXPECT_EQ(ai->GetComponent<engine::NavMeshAgent>()->speed, ai->followingSpeed);

  row(1)->isLeaderOnScreen = false;
  StepSeconds(0.5f);
  ASSERT_TRUE(ai->scanTrigger->SearchedTransform);
  const Vector3 goal = ai->scanTrigger->SearchedTransform->position();
  // Within reach distance the goal counts as reached and the destination may already have moved
  // on, so it is compared only when farther away.
  if (ai->distanceToTarget > Kw_Leader::kReachDistance) {
    EXPECT_LT(Vector3::Distance(ai->GetComponent<engine::NavMeshAgent>()->destination(), goal), 0.5f);
  }
}

TEST_F(Leader, AReachedGoalSendsItTowardThePlayerAndStartsANewScan) {
  StepSeconds(0.3f);
  ASSERT_TRUE(ai->scanTrigger->SearchedTransform);
  ai->scanTrigger->SearchedTransform = ai->transform();  // a goal right where it stands
  row(0)->groupLeader->transform().SetPosition({-15, 0, 12});
  Step();
  // A short scan may already be over, so either a running scan or a different goal shows that a
  // new one began.
  EXPECT_TRUE(ai->scanTrigger->ScanForFollowers || ai->scanTrigger->SearchedTransform.Get() != &ai->transform());
  EXPECT_LT(Vector3::Distance(ai->GetComponent<engine::NavMeshAgent>()->destination(), {-15, 0, 12}), 0.5f);
}

TEST_F(Leader, StandsIdleWhenTheMatchEnds) {
  manager().StopGameByTimeOut();
  Step();
  EXPECT_EQ(ai->GetComponent<engine::NavMeshAgent>()->speed, 0);
  EXPECT_EQ(ai->KwAnimationController->currentAnimState, 0);
}
