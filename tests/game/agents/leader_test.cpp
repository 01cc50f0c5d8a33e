/*
 * Checks how a computer-run leader kills, recruits, picks its destination and stops, on a small
 * crowd scene where row 0 is the player and row 1 the leader under test. The first fixture mostly
 * sets group counts by hand and calls the leader's trigger handler directly, so each contact rule
 * is tested without waiting for bodies to meet. The second builds the scene from a temporary
 * settings file and lets stepped physics make the contacts. Contacts count only once the grace
 * period is over, so tests that expect one step past it first.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/settings.h"
#include "support/crowd_scene.h"
#include "support/scoped_env.h"

using engine::Vector3;

class Leader : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    manager().StartGame();
    Step();
    ai = row(1)->groupLeader->GetComponent<Kw_Leader>();
  }
  // The extra tenth of a second puts the clock clearly beyond the limit rather than on it.
  void PastGrace() { StepSeconds(Kw_Leader::kGraceSeconds + 0.1f); }
  // The collider a contact with the player's leader would hand to OnTriggerEnter.
  engine::Collider& PlayerBody() { return BodyOf(row(0)->groupLeader.Get()[0]); }
  Kw_Leader* ai = nullptr;
};

TEST_F(Leader, StartsInItsGroupsLookWithItsCrownHiddenAndRunning) {
  EXPECT_EQ(ai->scanTrigger->data, row(1));
  // State 2 is the running animation; the idle state, 0, is checked when the match ends.
  EXPECT_EQ(ai->KwAnimationController->currentAnimState, 2);
  ASSERT_TRUE(row(1)->crownObj);
  EXPECT_FALSE(row(1)->crownObj->activeSelf());
  EXPECT_EQ(ai->currentState, LeaderStates::getFollowers);
}

TEST_F(Leader, AnEmptyLeaderTouchedByThePlayersLeaderDiesIfThePlayerHasMembers) {
  PastGrace();
  // The counts are set after the grace steps and no frame runs before the contact, so the handler
  // sees exactly these numbers.
  row(1)->GroupCount = 0;
  row(0)->GroupCount = 0;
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
  // Four seconds stays inside the grace period, so the same contacts that kill or recruit in the
  // other tests must leave everything as it was.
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
  // Written after the joins so that these sizes decide the outcome: the leader's 4 lies between
  // the 6 of the big group and the 3 of the small one.
  row(1)->GroupCount = 4;
  row(2)->GroupCount = 6;
  row(3)->GroupCount = 3;
  ai->OnTriggerEnter(BodyOf(big.gameObject()));
  EXPECT_EQ(big.data, row(2)) << "a leader with members is not killed";
  EXPECT_FALSE(row(1)->isDead);
  ai->OnTriggerEnter(BodyOf(small.gameObject()));
  // A member of a smaller group changes sides: the leader goes from 4 to 5 and the other group
  // from 3 to 2. The person's physics layer must follow, not just its data row.
  EXPECT_EQ(small.data, row(1));
  EXPECT_EQ(row(1)->GroupCount, 5);
  EXPECT_EQ(row(3)->GroupCount, 2);
  EXPECT_EQ(small.gameObject().layer(), row(1)->PhysicsLayerID);

  // The same person that was harmless to a leader with members is deadly once the count is 0. It
  // still belongs to row 2, so that row gets the kill.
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
  // Both conditions for the chase are set here: a larger group, 10 against 7, and being on screen.
  row(1)->GroupCount = 10;
  row(0)->GroupCount = 7;
  row(1)->isLeaderOnScreen = true;
  engine::Transform& playerBody = row(0)->groupLeader->transform();
  playerBody.SetPosition({15, 0, 15});
  StepSeconds(0.1f);
  EXPECT_LT(Vector3::Distance(ai->GetComponent<engine::NavMeshAgent>()->destination(), playerBody.position()), 0.5f);
  EXPECT_EQ(ai->GetComponent<engine::NavMeshAgent>()->speed, ai->followingSpeed);

  // A waypoint beyond reach becomes its goal again once it is off screen.
  row(1)->isLeaderOnScreen = false;
  engine::Transform* farthest = nullptr;
  for (const auto& n : Kw_AllNodes::Instance->Nodes)
    if (!farthest || Vector3::Distance(n->position(), ai->transform().position()) >
                         Vector3::Distance(farthest->position(), ai->transform().position()))
      farthest = n.Get();
  // Without a waypoint the goal set below would be null and the distance checks would mean
  // nothing.
  ASSERT_NE(farthest, nullptr);
  ai->scanTrigger->SearchedTransform = farthest;
  ai->scanTrigger->ScanForFollowers = false;
  Step();
  // Guards the premise: a goal within reachDistance would count as reached and send the leader
  // toward the player instead, as the next test shows.
  ASSERT_GT(ai->distanceToTarget, ai->reachDistance);
  EXPECT_LT(Vector3::Distance(ai->GetComponent<engine::NavMeshAgent>()->destination(), farthest->position()), 0.5f);
}

TEST_F(Leader, AReachedGoalSendsItTowardThePlayerAndStartsANewScan) {
  // Gives the scanner time to find a first goal, which is then replaced by one at distance zero.
  StepSeconds(0.3f);
  ASSERT_TRUE(ai->scanTrigger->SearchedTransform);
  ai->scanTrigger->SearchedTransform = ai->transform();  // a goal right where it stands
  row(0)->groupLeader->transform().SetPosition({-15, 0, 12});
  Step();
  // The new scan may already have found something within the same step, so either a running scan
  // or a different goal is accepted.
  EXPECT_TRUE(ai->scanTrigger->ScanForFollowers || ai->scanTrigger->SearchedTransform.Get() != &ai->transform());
  EXPECT_LT(Vector3::Distance(ai->GetComponent<engine::NavMeshAgent>()->destination(), {-15, 0, 12}), 0.5f);
}

TEST_F(Leader, StandsIdleWhenTheMatchEnds) {
  manager().StopGameByTimeOut();
  Step();
  EXPECT_EQ(ai->GetComponent<engine::NavMeshAgent>()->speed, 0);
  EXPECT_EQ(ai->KwAnimationController->currentAnimState, 0);
}

// A leader that comes for a person touches it, as a match plays it: the scanner's goal is a
// neutral person walking away from it, slower than it runs, and only the physics step's
// contacts convert anybody. Whatever touch circle the settings give the leader, it must not
// count the goal reached before it touches it, or it trails the person without end.
class LeaderReach : public CrowdScene, public testing::WithParamInterface<double> {
 protected:
  // The file must exist and the variable must point to it before the reload, and the reload must
  // come before the crowd is built, so that the leader is made with this touch radius.
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / "leader-touch.json";
    std::ofstream(file_) << "{\"leaderTouchRadius\": " << GetParam() << "}";
    settings_.emplace("THRONG_SETTINGS", file_.c_str());
    engine::Settings::Reload();
    // One computer leader, and nobody else: no refill.
    BuildCrowd({.leaderCount = 2, .badges = 2, .startingPeople = 0, .followersLimit = -1});
    manager().StartGame();
    Step();
    ai = row(1)->groupLeader->GetComponent<Kw_Leader>();
  }
  // The variable is restored before the reload, so later tests do not run with this radius, and
  // the file is removed once nothing points to it.
  void TearDown() override {
    settings_.reset();
    engine::Settings::Reload();
    std::filesystem::remove(file_);
  }
  Kw_Leader* ai = nullptr;

 private:
  std::filesystem::path file_;
  // Optional so that the variable can be set in SetUp and restored in TearDown, ahead of the
  // second reload, rather than when the fixture is destroyed.
  std::optional<ScopedEnv> settings_;
};

TEST_P(LeaderReach, ALeaderThatReachesItsGoalGainsThatPerson) {
  StepSeconds(ai->graceSeconds + 0.1f);
  // The player's leader far off: a reached goal sends the leader toward it.
  row(0)->groupLeader->transform().SetPosition({-35, 0, 35});
  const Vector3 at = ai->transform().position();
  Kw_Follower& person = Spawn(at.x, at.z + 20 - 7);
  engine::Object& away = engine::CreateObject("Away");
  away.transform().SetPosition({at.x, 0, -38});
  person.target = away.transform();
  person.walkingSpeed = 2;
  person.lastSetTime = -10;  // heads there at the next move
  person.thisAgent->isStopped = false;
  // Hands the leader this person as its goal with scanning off, as if the scanner had just found
  // it.
  ai->scanTrigger->SearchedTransform = person.transform();
  ai->scanTrigger->ScanForFollowers = false;
  // No handler is called by hand here, so the person can only change groups if the two bodies
  // really touch within these six seconds.
  StepSeconds(6);
  EXPECT_EQ(person.data, row(1)) << "still "
                                 << Vector3::Distance(ai->transform().position(), person.transform().position())
                                 << " m apart";
  // The group began empty, so a count of 1 is this one person.
  EXPECT_EQ(row(1)->GroupCount, 1);
}

// Runs the test with a small, a middling and a wide touch radius, since the distance at which a
// goal counts as reached has to suit each of them.
INSTANTIATE_TEST_SUITE_P(TouchCircles, LeaderReach, testing::Values(0.8, 2.5, 5.0));
