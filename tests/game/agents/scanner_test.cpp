/*
 * Checks how a leader's scan volume finds the next goal. While a scan runs SearchedTransform is
 * empty and the volume grows; a person worth taking who touches it ends the scan, and if nobody
 * does, it ends on a waypoint and the volume returns to its resting size. Touches are made by
 * calling OnTriggerEnter, and the scanner under test is that of row 1's leader.
 */
#include "support/crowd_scene.h"

using engine::Vector3;

class Scanner : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    manager().StartGame();
    Step();
    leader = row(1)->groupLeader->GetComponent<Kw_Leader>();
    scanner = leader->scanTrigger.Get();
    engine::Collider& volume = *scanner->GetComponent<engine::Collider>();
    volumeCollider = &volume;
  }
  Kw_Leader* leader = nullptr;
  Kw_TriggerSearch* scanner = nullptr;
  engine::Collider* volumeCollider = nullptr;
};

TEST_F(Scanner, AScanInAnEmptyStreetEndsOnAWaypointWithinAFractionOfASecond) {
  scanner->StartScan();
  Step();
  EXPECT_FALSE(scanner->SearchedTransform);
  EXPECT_GT(scanner->transform().localScale().x, 1.0f) << "the volume inflates";
  StepSeconds(0.2f);
  ASSERT_TRUE(scanner->SearchedTransform);
  EXPECT_FALSE(scanner->ScanForFollowers);
  EXPECT_EQ(scanner->transform().localScale(), Vector3::one()) << "back to its resting size";
  bool isNode = false;
  for (const auto& n : Kw_AllNodes::Instance->Nodes) isNode = isNode || n.Get() == scanner->SearchedTransform.Get();
  EXPECT_TRUE(isNode);
}

TEST_F(Scanner, OnlyPeopleWorthTakingEndTheScan) {
  Kw_Follower& own = Spawn(0);
  Kw_Follower& bigger = Spawn(3);
  Kw_Follower& neutral = Spawn(6);
  Join(own, 1);
  Join(bigger, 2);
  row(1)->GroupCount = 2;
  row(2)->GroupCount = 2;  // equal is not smaller
  scanner->StartScan();
  // Neither the leader's own member nor one from an equal group ends the scan; the neutral person
  // does.
  scanner->OnTriggerEnter(BodyOf(own.gameObject()));
  scanner->OnTriggerEnter(BodyOf(bigger.gameObject()));
  EXPECT_TRUE(scanner->ScanForFollowers);
  EXPECT_FALSE(scanner->SearchedTransform);
  scanner->OnTriggerEnter(BodyOf(neutral.gameObject()));
  EXPECT_FALSE(scanner->ScanForFollowers);
  EXPECT_EQ(scanner->SearchedTransform.Get(), &neutral.transform());
}

TEST_F(Scanner, ANeutralPersonTouchingTheRestingVolumeReplacesTheGoal) {
  // Long enough for the scan begun at the start of the match to end, so the volume is at rest and
  // already has a goal.
  StepSeconds(0.3f);
  ASSERT_TRUE(scanner->SearchedTransform);
  Kw_Follower& neutral = Spawn(0);
  scanner->OnTriggerEnter(BodyOf(neutral.gameObject()));
  EXPECT_EQ(scanner->SearchedTransform.Get(), &neutral.transform());
}

TEST_F(Scanner, ARestingSizeNearFullSizeEndsEveryScanAtOnce) {
  scanner->transform().SetLocalScale({4.9f, 4.9f, 4.9f});
  // startingScale has to change too, as each scan returns the volume to it; the second and third
  // scans then begin at 4.9 again.
  scanner->startingScale = {4.9f, 4.9f, 4.9f};
  for (int i = 0; i < 3; ++i) {
    scanner->StartScan();
    Step();
    EXPECT_TRUE(scanner->SearchedTransform);
    EXPECT_FALSE(scanner->ScanForFollowers);
  }
}
