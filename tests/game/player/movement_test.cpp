#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "game/player/kw_touch_rotate_single.h"
#include "support/crowd_scene.h"

using engine::Quaternion;
using engine::Vector3;

class Movement : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0});
    body = &player().transform();
    movement = player().movementScript.Get();
    movement->SetEnabled(true);
  }
  /// A solid box standing on the ground, its footprint centred on (x, z); it blocks from the
  /// next step on.
  void Wall(float x, float z, float width, float depth) {
    engine::Object& wall = engine.CreateObject("wall");
    auto& box = wall.AddComponent<engine::BoxCollider>();
    box.size = {width, 4, depth};
    wall.transform().SetPosition({x, 0, z});
  }
  /// The leader at `at` facing +z, its last drag published as `heading`.
  void RunFrom(Vector3 at, Vector3 heading) {
    body->SetPosition(at);
    body->SetRotation(Quaternion::identity());
    Kw_TouchRotateSingle::eulerRotation = heading;
  }
  /// The city's edge: a square of side 2 `half` around the origin with its wall outside.
  void Edge(float half) {
    movement->edgeMin = {-half, 0, -half};
    movement->edgeMax = {half, 0, half};
    Wall(0, half + 1, 2 * half + 4, 2);
    Wall(0, -half - 1, 2 * half + 4, 2);
    Wall(half + 1, 0, 2, 2 * half + 4);
    Wall(-half - 1, 0, 2, 2 * half + 4);
  }
  engine::Transform* body = nullptr;
  Kw_PlayerMovement* movement = nullptr;
};

TEST_F(Movement, RunsStraightAtSixUnitsASecondWithoutSteering) {
  const Vector3 start = body->position();
  StepSeconds(1.0f);
  EXPECT_NEAR(Vector3::Distance(start, body->position()), 6.0f, 0.1f);
  EXPECT_NEAR(body->position().x, start.x, 1e-3f);
  EXPECT_GT(body->position().z, start.z);
}

TEST_F(Movement, StaysOnTheGroundPlane) {
  body->SetPosition({0, 3, 0});
  Step();
  EXPECT_EQ(body->position().y, 0);
}

TEST_F(Movement, TurnsTowardTheHeadingInAnArcAndAZeroHeadingKeepsTheFacing) {
  Kw_TouchRotateSingle::eulerRotation = {1, 0, 0};
  const Vector3 start = body->position();
  Step();
  const float firstTurn = Quaternion::Angle(body->rotation(), Quaternion::identity());
  EXPECT_GT(firstTurn, 20.0f);
  // The whole turn is 90 degrees, so a third of it in the first frame is 30, in the middle of the
  // accepted 20 to 40.
  EXPECT_LT(firstTurn, 40.0f) << "a third of the way at 30 frames a second";
  StepSeconds(1.0f);
  EXPECT_LT(Quaternion::Angle(body->rotation(), Quaternion::Euler(0, 90, 0)), 1.0f);
  EXPECT_GT(body->position().z, start.z) << "it kept running forward while it turned";
  Kw_TouchRotateSingle::eulerRotation = {};
  const Quaternion facing = body->rotation();
  StepSeconds(0.5f);
  EXPECT_EQ(body->rotation(), facing);
}

TEST_F(Movement, ALongFrameCompletesTheTurn) {
  Kw_TouchRotateSingle::eulerRotation = {0, 0, -1};
  // At a third of the turn per 1/30 s, a frame of 0.15 s would come to one and a half turns. The
  // facing must stop at the heading and not swing past it.
  engine.Frame(0.15f);
  EXPECT_LT(Quaternion::Angle(body->rotation(), Quaternion::Euler(0, 180, 0)), 0.5f);
}

TEST_F(Movement, SlidesAlongAWallInsteadOfPassingThrough) {
  engine::Object& wall = engine.CreateObject("wall");
  auto& box = wall.AddComponent<engine::BoxCollider>();
  // The wall is 1 deep around z = 4, so its near face is at 3.5, the limit checked below.
  box.size = {20, 4, 1};
  wall.transform().SetPosition({0, 0, 4});
  body->SetRotation(Quaternion::Euler(0, 30, 0));  // into the wall at a slant
  Step();
  // Three seconds at 6 units a second make 18 units, of which a 30 degree slant sends about 9
  // sideways.
  StepSeconds(3);
  EXPECT_LT(body->position().z, 3.5f) << "never inside the wall";
  EXPECT_GT(body->position().x, 5.0f) << "it slid along it";
}

// The finger has lifted: the last heading, straight into a wall or leaning to one side of it,
// stays published, and the leader must not stand there grinding into the wall.
TEST_F(Movement, ALeaderLetGoIntoAWallSlidesAlongItTowardTheSideItsHeadingLeansTo) {
  struct Case {
    const char* name;
    float headingX;
    int side;  // the way along the wall it must go: +1 toward +x, -1 toward -x, 0 either
    float x;   // where the case plays, away from the others
  };
  const Case cases[] = {{"head-on", 0.0f, 0, 0}, {"leaning right", 0.2f, 1, 200}, {"leaning left", -0.2f, -1, 400}};
  for (const Case& c : cases) Wall(c.x, 4, 60, 1);
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 heading = Vector3{c.headingX, 0, 1}.normalized();
    RunFrom({c.x, 0, 0}, heading);
    StepSeconds(3);
    const float along = body->position().x - c.x;
    EXPECT_GT(c.side == 0 ? std::fabs(along) : along * static_cast<float>(c.side), 10.0f)
        << "it ran along the wall for most of the time it was there";
    EXPECT_LT(body->position().z, 3.5f) << "never inside the wall";
    EXPECT_EQ(Kw_TouchRotateSingle::eulerRotation, heading) << "the player's heading is left as it was";
  }
}

TEST_F(Movement, PastTheEndOfTheWallTheLeaderRunsItsHeadingAgain) {
  Wall(2, 4, 8, 1);  // from x = -2 to 6
  Step();
  RunFrom({0, 0, 0}, Vector3{0.2f, 0, 1}.normalized());
  StepSeconds(3);
  EXPECT_GT(body->position().z, 8.0f) << "round the wall's end and on beyond it";
  EXPECT_LT(Vector3::Angle(body->forward(), Kw_TouchRotateSingle::eulerRotation), 2.0f);
}

// A step in a wall (two buildings side by side, one standing a little farther forward) is a
// corner the slide runs into: the leader gets round it and slides on.
TEST_F(Movement, ASteppedWallDoesNotCatchTheLeader) {
  Wall(-10, 4, 20, 1);    // x -20 .. 0, face at z = 3.5
  Wall(15, 3.5f, 30, 2);  // x 0 .. 30, face a metre nearer, at z = 2.5
  Step();
  RunFrom({-8, 0, 0}, Vector3{0.2f, 0, 1}.normalized());
  StepSeconds(4);
  EXPECT_GT(body->position().x, 8.0f);
  EXPECT_LT(body->position().z, 2.5f);
}

TEST_F(Movement, AtTheCityEdgeTheLeaderTurnsBackAndKeepsToItUntilTheNextDrag) {
  struct Case {
    const char* name;
    Vector3 heading;
  };
  for (const Case& c : {Case{"head-on", {0, 0, 1}}, Case{"slanting", Vector3{0.5f, 0, 1}.normalized()},
                        Case{"into a corner", Vector3{1, 0, 1}.normalized()}}) {
    SCOPED_TRACE(c.name);
    Edge(10);
    Step();
    RunFrom({0, 0, 0}, c.heading);
    StepSeconds(4);
    const Vector3 p = body->position();
    EXPECT_LT(Vector3::Dot(body->forward(), c.heading), 0.0f) << "it runs back into the city";
    EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.z)), 7.5f) << "and away from the edge";
    EXPECT_EQ(Kw_TouchRotateSingle::eulerRotation, c.heading) << "the player's heading is left as it was";
    Kw_TouchRotateSingle::eulerRotation = {-1, 0, 0};
    StepSeconds(0.5f);
    EXPECT_LT(Vector3::Angle(body->forward(), {-1, 0, 0}), 2.0f) << "a new drag steers again";
    for (engine::BoxCollider* b : engine::FindObjectsOfType<engine::BoxCollider>()) engine.Destroy(b->gameObject());
    Step();
  }
}
