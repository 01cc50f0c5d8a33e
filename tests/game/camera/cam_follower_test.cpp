/*
 * Checks how the match camera picks its distance, place and field of view, and that a marker is
 * placed through the view of the same frame. The number of objects on screen sets the distance,
 * the distance sets the offset from the player's leader, and a frame moves the camera towards
 * leader plus offset. That number and the window size are static state, so tests that depend on
 * them set them before the frame that reads them. The last fixture leaves the match out and wires
 * a follower and a marker by hand.
 */
#include <algorithm>
#include <vector>

#include "engine/render/camera.h"
#include "engine/platform/screen.h"
#include "game/camera/kw_location_indicator.h"
#include "support/match_scene.h"

using engine::Vector3;

TEST(CameraDistance, GrowsWithWhatIsOnScreenUpToTheFarthest) {
  const engine::Vector2 remap{10, 30};
  struct Case {
    int count;
    float distance;
  };
  // The count is a percentage of the way between the two remap values: 50 gives 10 + 0.5 * 20 =
  // 20. It is capped at 100, so 250 still gives 30, but has no floor at 0: -20 gives 10 - 0.2 * 20
  // = 6.
  for (Case c : {Case{0, 10}, Case{50, 20}, Case{100, 30}, Case{250, 30}, Case{-20, 6}})
    EXPECT_FLOAT_EQ(Kw_CamFollower::DistanceFor(c.count, remap), c.distance) << c.count;
}

class Camera : public MatchScene {
 protected:
  Kw_CamFollower& cam() { return dynamic_cast<Kw_CamFollower&>(*manager().camScript); }
};

TEST_F(Camera, KeepsStillBeforeTheMatchThenEasesAboveAndBehindThePlayer) {
  Build();
  cam().remapDistance = {10, 30};
  const Vector3 start = cam().transform().position();
  StepSeconds(1);
  EXPECT_EQ(cam().transform().position(), start);

  manager().StartGame();
  row(0)->groupLeader->transform().SetPosition({5, 0, 5});
  Kw_OnScreenObjsCount::ObjectCount = 0;
  engine.Frame(0.06f);  // a frame longer than 0.05 s lands on the target
  // The offset is the distance up and one and a half times as far back. Added to the leader at (5,
  // 0, 5), (0, 10, -15) puts the camera at (5, 10, -10).
  EXPECT_EQ(cam().positionOffset, (Vector3{0, 10, -15}));
  EXPECT_EQ(cam().transform().position(), (Vector3{5, 10, -10}));
  Kw_OnScreenObjsCount::ObjectCount = 100;
  engine.Frame(0.06f);
  EXPECT_EQ(cam().transform().position(), (Vector3{5, 30, -40}));
}

TEST_F(Camera, FramesTheLeaderAtOneShareOfTheSmallerSideInEveryShape) {
  Build();
  auto& lens = cam().gameObject().AddComponent<engine::Camera>();
  lens.fieldOfView = 50;
  manager().StartGame();
  const Vector3 feet{5, 0, 5};
  row(0)->groupLeader->transform().SetPosition(feet);
  struct Shape {
    int w, h;
  };
  std::vector<float> shares;
  for (Shape s : {Shape{720, 1560}, Shape{720, 1280}, Shape{1280, 720}, Shape{640, 360}}) {
    engine::Screen::SetResolution(s.w, s.h);
    // The same count before each frame keeps the distance equal, so the shares can differ by the
    // window's shape alone.
    Kw_OnScreenObjsCount::ObjectCount = 0;
    engine.Frame(0.06f);
    const float tall = lens.WorldToScreenPoint(feet + Vector3{0, 2, 0}).y - lens.WorldToScreenPoint(feet).y;
    shares.push_back(tall / static_cast<float>(std::min(s.w, s.h)));
  }
  engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  EXPECT_GT(shares[1], 0.05f) << "the leader shows";
  for (float share : shares) EXPECT_NEAR(share, shares[1], shares[1] * 0.005f);
  EXPECT_EQ(Kw_CamFollower::FieldOfViewFor(50, 720, 1280), 50) << "the portrait phone keeps the scene's own";
  // In landscape the height is the smaller side, so the tangent of half the vertical angle has to
  // shrink by 720 / 1280: tan 25 * 0.5625 is the tangent of about 14.7 degrees, 29.4 in full.
  EXPECT_LT(Kw_CamFollower::FieldOfViewFor(50, 1280, 720), 50) << "a landscape window narrows it";
}

TEST_F(Camera, WithoutAPlayerItLogsAndStaysPut) {
  Build();
  manager().StartGame();
  engine.Destroy(row(0)->groupLeader.Get()[0]);
  Step();
  engine::ScopedLogCapture log;
  const Vector3 at = cam().transform().position();
  Step();
  EXPECT_EQ(log.Count("Player Not Found"), 1);
  EXPECT_EQ(cam().transform().position(), at);
}

/// A marker following a leader through the main camera, which follows the same leader.
class CameraAndMarker : public TestWorld {
 protected:
  void Build(bool markerFirst) {
    engine::Screen::SetResolution(720, 1280);
    leader = &engine.CreateObject("Leader");
    if (markerFirst) AddMarker();
    engine::Object& eye = engine.CreateObject("Camera");
    eye.tag = "MainCamera";
    camera = &eye.AddComponent<engine::Camera>();
    // The pitch suits the offset of 14 up and 21 back, as atan(14 / 21) is about 33.7 degrees: the
    // leader stays near the middle of the view.
    eye.transform().SetRotation(engine::Quaternion::Euler(34, 0, 0));
    follower = &eye.AddComponent<Kw_CamFollower>();
    follower->target = leader->transform();
    follower->positionOffset = {0, 14, -21};
    follower->canUpdate = true;
    if (!markerFirst) AddMarker();
  }
  void AddMarker() {
    engine::Object& badge = engine.CreateObject("Badge");
    labels = &engine.CreateObject("Labels", &badge.transform()).transform();
    marker = &badge.AddComponent<Kw_LocationIndicator>();
    marker->UiStational = labels;
    marker->TargetToIndicate = *leader;
  }

  engine::Object* leader = nullptr;
  engine::Camera* camera = nullptr;
  Kw_CamFollower* follower = nullptr;
  engine::Transform* labels = nullptr;
  Kw_LocationIndicator* marker = nullptr;
};

TEST_F(CameraAndMarker, AMarkerIsPlacedThroughTheCameraOfItsOwnFrame) {
  // Whichever was created first: creation order decides the order within one moment.
  for (bool markerFirst : {true, false}) {
    SCOPED_TRACE(markerFirst ? "marker created first" : "camera created first");
    Build(markerFirst);
    Step();
    for (int frame = 0; frame < 10; ++frame) {
      leader->transform().SetPosition({3.0f * static_cast<float>(frame), 0, 2.0f * static_cast<float>(frame)});
      const Vector3 before = camera->transform().position();
      Step();
      ASSERT_NE(camera->transform().position(), before) << "the camera moves every frame";
      ASSERT_TRUE(marker->isOnScreen);
      // Worked out after the step, from where the camera ended up. A marker placed before the
      // camera moved would miss this by the effect of that move.
      const Vector3 expected = camera->WorldToScreenPoint(leader->transform().position() + Vector3{0, 4, 0}) +
                               marker->onScreenPositionOffset;
      EXPECT_NEAR(labels->position().x, expected.x, 0.01f) << "frame " << frame;
      EXPECT_NEAR(labels->position().y, expected.y, 0.01f) << "frame " << frame;
    }
    // Both rounds share one engine, so the first set goes before the next Build tags another
    // object MainCamera.
    engine.Destroy(camera->gameObject());
    engine.Destroy(marker->gameObject());
    engine.Destroy(*leader);
    Step();
  }
}
