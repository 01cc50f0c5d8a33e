/*
 * Checks the speed, heading, destination and animation that Kw_MoveToTargetSystem::Move gives a
 * person. Move takes the person, the time and the frame length, so most tests call it directly and
 * nobody walks between setup and check. A member of a group runs toward its leader at a pace set
 * by the distance; a neutral person walks toward a node and picks another when near. The remaining
 * tests step the whole scene instead.
 */
#include <functional>

#include "support/crowd_scene.h"

using engine::Vector3;

class Steering : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    manager().StartGame();
  }
  float Now() { return engine::Time::time(); }
};

TEST_F(Steering, MembersSpeedGrowsWithTheDistanceToTheirLeader) {
  struct Case {
    float distance, speed;
  };
  // Speed is 2 plus 0.7 for each unit of distance at these points: 0 gives 2, 10 gives 9, 20 gives
  // 16.
  for (Case c : {Case{20, 16}, Case{0, 2}, Case{10, 9}}) {
    Kw_Follower& m = Spawn(0);
    Join(m, 1);
    engine::Transform& leader = row(1)->groupLeader->transform();
    leader.SetPosition(m.transform().position() + Vector3{c.distance, 0, 0});
    Kw_MoveToTargetSystem::Move(m, Now(), 1.0f / 30);
    EXPECT_NEAR(m.thisAgent->speed, c.speed, 1e-4f) << c.distance;
    EXPECT_NEAR(m.thisAgent->acceleration, c.speed, 1e-4f);
    EXPECT_FALSE(m.thisAgent->updateRotation);
    EXPECT_EQ(m.thisAnimator->currentAnimState, 2);
  }
}

TEST_F(Steering, AMemberWithAStalePathAndNoPathNearlyStops) {
  Kw_Follower& m = Spawn(0);
  Join(m, 1);
  engine::NavMesh::Clear();  // every path goes stale
  ASSERT_FALSE(m.thisAgent->hasPath());
  ASSERT_TRUE(m.thisAgent->isPathStale());
  Kw_MoveToTargetSystem::Move(m, Now(), 1.0f / 30);
  EXPECT_FLOAT_EQ(m.thisAgent->speed, 0.1f);
}

TEST_F(Steering, MembersFaceTheirLeadersHeading) {
  Kw_Follower& m = Spawn(0);
  Join(m, 1);
  row(1)->groupLeader->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  for (int i = 0; i < 200; ++i) Kw_MoveToTargetSystem::Move(m, Now(), 0.05f);
  EXPECT_LT(engine::Quaternion::Angle(m.transform().rotation(), engine::Quaternion::Euler(0, 90, 0)), 1.0f);
}

TEST_F(Steering, ANeutralPersonNearItsNodePicksAnotherButSendsItOnlyAtTheNextRefresh) {
  Kw_Follower& m = Spawn(0);
  m.target = Kw_AllNodes::Instance->Nodes[0];
  m.transform().SetPosition(m.target->position() + Vector3{1, 0, 0});
  // Counts as just refreshed, so the new node is not sent to the agent by the moves below, which
  // pass the same time.
  m.lastSetTime = Now();
  const Vector3 sent = m.thisAgent->destination();
  int picks = 0;
  // A pick may land on the same node again, so the target is put back and tried up to 20 times
  // until another one comes up.
  for (int i = 0; i < 20 && m.target.Get() == Kw_AllNodes::Instance->Nodes[0].Get(); ++i, ++picks) {
    m.target = Kw_AllNodes::Instance->Nodes[0];
    Kw_MoveToTargetSystem::Move(m, Now(), 1.0f / 30);
  }
  EXPECT_NE(m.target.Get(), Kw_AllNodes::Instance->Nodes[0].Get()) << "a node within 2 m is replaced";
  EXPECT_EQ(m.thisAgent->destination(), sent) << "no refresh within 3 s";
  EXPECT_EQ(m.thisAnimator->currentAnimState, 1);
  EXPECT_EQ(m.thisAgent->speed, 4);
  // The later time is passed in rather than waited for; lastSetTime takes it, which shows that the
  // refresh happened.
  Kw_MoveToTargetSystem::Move(m, Now() + 3.1f, 1.0f / 30);
  EXPECT_EQ(m.lastSetTime, Now() + 3.1f);
}

TEST_F(Steering, AtTheEndOfTheMatchEveryMemberWalksAgain) {
  Kw_Follower& m = Spawn(0);
  Join(m, 1);
  Step();
  EXPECT_EQ(m.thisAnimator->currentAnimState, 2);
  manager().StopGameByTimeOut();
  Step();
  EXPECT_FALSE(m.isFollowingLeader);
  EXPECT_EQ(m.data, row(1)) << "members keep their group";
  EXPECT_EQ(m.thisAnimator->currentAnimState, 1);
  EXPECT_EQ(m.thisAgent->speed, 4);
}

TEST_F(Steering, ANewMemberGetsItsLeaderAsDestinationOnTheNextFrame) {
  Kw_Follower& m = Spawn(0);
  m.thisAgent->isStopped = false;
  StepSeconds(1.1f);  // more than a second since its last following refresh (none)
  Join(m, 1);
  Step();
  const Vector3 leader = row(1)->groupLeader->transform().position();
  EXPECT_LT(Vector3::Distance(m.thisAgent->destination(), leader), 0.5f);
}

TEST_F(Steering, EachChangeOfPaceReachesTheAgentAndTheAnimationOnTheNextMove) {
  // A move writes the agent and the animation only when what it asks for differs from what it
  // last wrote; every change along a person's life must still get through.
  Kw_Follower& m = Spawn(0);
  struct Case {
    const char* change;
    std::function<void()> apply;
    float speed, accel;
    int anim;
  };
  // The cases build on each other, so their order counts: the speed of 6 and acceleration of 9 set
  // early return in the last one. At 10 units the member's pace is 2 + 7 = 9, so only the speed
  // and the animation change on joining.
  const Case cases[] = {
      {"neutral", [] {}, 4, 4, 1},
      {"a faster walk", [&] { m.walkingSpeed = 6; }, 6, 4, 1},
      {"a harder start", [&] { m.walkingAccel = 9; }, 6, 9, 1},
      {"joined at 10 m",
       [&] {
         Join(m, 1);
         row(1)->groupLeader->transform().SetPosition(m.transform().position() + Vector3{10, 0, 0});
       },
       9, 9, 2},
      {"the match ends", [&] { manager().StopGameByTimeOut(); }, 6, 9, 1},
  };
  for (const Case& c : cases) {
    c.apply();
    Kw_MoveToTargetSystem::Move(m, Now(), 1.0f / 30);
    EXPECT_NEAR(m.thisAgent->speed, c.speed, 1e-4f) << c.change;
    EXPECT_NEAR(m.thisAgent->acceleration, c.accel, 1e-4f) << c.change;
    EXPECT_EQ(m.thisAnimator->currentAnimState, c.anim) << c.change;
  }
}

TEST_F(Steering, AnAnimationGivenAfterTheFirstMovesStillGetsItsState) {
  engine::Object& o = engine.Instantiate(PersonTemplate, {0, 0, -20}, engine::Quaternion::identity());
  Kw_Follower& m = *o.GetComponent<Kw_Follower>();
  const engine::Handle<Kw_AnimationController> animation = m.thisAnimator;
  // Taken off before the first frame. Had the moves recorded walking as written while there was
  // nothing to write to, the animation given back later would see no difference and stay idle.
  m.thisAnimator = nullptr;
  Step(3);  // moves with no animation to write to
  ASSERT_EQ(animation->currentAnimState, Kw_AnimationController::kIdle);
  m.thisAnimator = animation;
  Step();
  EXPECT_EQ(animation->currentAnimState, Kw_AnimationController::kWalking);
}
