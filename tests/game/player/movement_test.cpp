/*
 * Lets a leader without followers run for set spans of game time and measures where it ends up and
 * which way it faces. Steering enters through the static Kw_TouchRotateSingle::eulerRotation,
 * which the tests write directly in place of a drag, and the movement reads it as it steps. The
 * match is not started; the fixture enables the movement script itself. Distances and angles are
 * checked within tolerances, as they build up over many frames.
 */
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
