// Leader markers: where the edge placement puts a marker and its arrow, the on-screen test, and
// the component placing its two parts over a real camera's projection.
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/platform/screen.h"
#include "game/camera/kw_indicator.h"
#include "game/camera/kw_location_indicator.h"
#include "support/test_world.h"

using engine::Vector3;

namespace {

// Brings an angle into the range from -180, left out, to 180, included: 270 becomes -90 and -180
// becomes 180. Turns that look the same can then be compared as numbers, whichever form the
// rotation was read back in.
float Wrap180(float deg) {
  while (deg > 180) deg -= 360;
  while (deg <= -180) deg += 360;
  return deg;
}

}  // namespace

// Angles count from straight up and grow to the left, so left is 90 and right is -90. A point with
// negative depth is mirrored through the centre first, which is why one far below the screen gives
// a marker at the top.
TEST(MarkerEdge, SitsWhereTheLineFromTheCentreMeetsTheFrameAndPointsAlongIt) {
  struct Case {
    const char* what;
    Vector3 screen;
    float offset;
    Vector3 marker;
    float degrees;
  };
  // A 720x1280 portrait screen: centre (360, 640).
  const Case cases[] = {
      {"straight up", {360, 3000, 10}, 1, {360, 1280, 0}, 0},
      {"straight right", {3000, 640, 10}, 1, {720, 640, 0}, -90},
      {"straight left", {-3000, 640, 10}, 1, {0, 640, 0}, 90},
      {"straight down", {360, -3000, 10}, 1, {360, 0, 0}, 180},
      {"behind the camera, mirrored below", {360, -3000, -10}, 1, {360, 1280, 0}, 0},
      {"behind the camera, mirrored left", {-3000, 640, -10}, 1, {720, 640, 0}, -90},
      {"up, inside the border", {360, 3000, 10}, 0.8f, {360, 1152, 0}, 0},
      {"right, inside the border", {3000, 640, 10}, 0.8f, {648, 640, 0}, -90},
      // Down-left at 45 degrees on a portrait screen meets the left side, half a width low.
      {"down-left", {-1640, -1360, 10}, 1, {0, 280, 0}, 135},
      {"down-left, inside the border", {-1640, -1360, 10}, 0.8f, {72, 352, 0}, 135},
  };
  for (const Case& c : cases) {
    // A start value that no case expects: 1234 wraps to 154, so an EdgePoint that left the angle
    // unwritten would fail.
    float degrees = 1234;
    // The offset scales the way from the centre to the frame. The down-left point lies (-2000,
    // -2000) from the centre; the left side is 360 away, so this shrinks to (-360, -360) and the
    // marker lands on (0, 280). With 0.8 it is (-288, -288), giving (72, 352).
    const Vector3 e = Kw_LocationIndicator::EdgePoint(c.screen, 720, 1280, c.offset, degrees);
    EXPECT_NEAR(e.x, c.marker.x, 0.05f) << c.what;
    EXPECT_NEAR(e.y, c.marker.y, 0.05f) << c.what;
    EXPECT_EQ(e.z, 0) << c.what;
    EXPECT_NEAR(Wrap180(degrees), c.degrees, 0.01f) << c.what;
  }
}

// The limits themselves are left out on both sides: x must lie between 0 and 720, y between 0 and
// 1280, and depth between 0.3 and 1000. So a depth of 0.3 is off the screen and 0.31 is on it.
TEST(MarkerEdge, TheBorderAndTheClipPlanesCountAsOffScreen) {
  struct Case {
    Vector3 screen;
    bool on;
  };
  const Case cases[] = {{{1, 1, 10}, true},        {{0, 640, 10}, false},     {{360, 0, 10}, false},
                        {{720, 640, 10}, false},   {{360, 1280, 10}, false},  {{719.9f, 1279.9f, 10}, true},
                        {{360, 640, 0.3f}, false}, {{360, 640, 0.31f}, true}, {{360, 640, 1000}, false},
                        {{360, 640, -5}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(Kw_LocationIndicator::IsOnScreen(c.screen, 720, 1280, 0.3f, 1000), c.on)
        << c.screen.x << ", " << c.screen.y << ", " << c.screen.z;
}

/// A camera at the origin looking along +z over a 720x1280 screen, a leader, and a marker with
/// its two parts.
class Marker : public TestWorld {
 protected:
  Marker() {
    engine::Screen::SetResolution(720, 1280);
    engine::Object& eye = engine.CreateObject("Camera");
    eye.tag = "MainCamera";
    camera = &eye.AddComponent<engine::Camera>();
    leader = &engine.CreateObject("Leader");
    engine::Object& badge = engine.CreateObject("Badge");
    arrow = &engine.CreateObject("Arrow", &badge.transform()).transform();
    labels = &engine.CreateObject("Labels", &badge.transform()).transform();
    marker = &badge.AddComponent<Kw_LocationIndicator>();
    marker->UiRotational = arrow;
    marker->UiStational = labels;
    marker->TargetToIndicate = *leader;
  }
  /// Puts the leader so that the point 4 units over it projects to `screen` (depth z).
  void PlaceOver(Vector3 screen) {
    // Runs the projection backwards, then takes off the 4 units because the marker aims that far
    // above its target's position. The result holds as long as the camera stays where it is until
    // the step.
    leader->transform().SetPosition(camera->ScreenToWorldPoint(screen) - Vector3{0, 4, 0});
  }
  float ArrowDegrees() const { return Wrap180(arrow->eulerAngles().z); }

  engine::Camera* camera = nullptr;
  engine::Object* leader = nullptr;
  engine::Transform* arrow = nullptr;
  engine::Transform* labels = nullptr;
  Kw_LocationIndicator* marker = nullptr;
};

TEST_F(Marker, OnScreenTheLabelsFloatOverTheLeaderWithTheArrowPointingDown) {
  PlaceOver({200, 300, 20});
  Step();
  EXPECT_TRUE(marker->isOnScreen);
  EXPECT_NEAR(labels->position().x, 200, 0.05f);
  // The labels sit 100 pixels above the projected point at y = 300, and the arrow 200 above it.
  EXPECT_NEAR(labels->position().y, 400, 0.05f);
  EXPECT_NEAR(arrow->position().y, 500, 0.05f);
  // Straight down is both 180 and -180, and rounding may land on either side, so the sign is
  // dropped.
  EXPECT_NEAR(std::fabs(ArrowDegrees()), 180, 0.01f);
}

TEST_F(Marker, OffScreenItPinsToTheEdgeAndTurnsBackAtOnceWhenTheLeaderReturns) {
  marker->offScreenPositionOffset = 0.8f;
  PlaceOver({3000, 640, 20});
  Step();
  EXPECT_FALSE(marker->isOnScreen);
  // From the centre at 360, 0.8 of the half width of 360 is 288, which gives 648.
  EXPECT_NEAR(labels->position().x, 648, 0.1f);
  EXPECT_NEAR(labels->position().y, 640, 0.1f);
  EXPECT_EQ(arrow->position(), labels->position());
  EXPECT_NEAR(ArrowDegrees(), -90, 0.01f);

  PlaceOver({360, 640, 20});
  Step();
  EXPECT_TRUE(marker->isOnScreen);
  EXPECT_NEAR(std::fabs(ArrowDegrees()), 180, 0.01f) << "no easing back";
}

TEST_F(Marker, ALeaderBehindAndAboveTheCameraIsShownAtTheTop) {
  // The point aimed at is (0, 34, -20). Dividing by its negative depth turns up into down and puts
  // the projection below the centre; the mirroring for points behind the camera brings the marker
  // back to the top. Without it the player would be sent the wrong way.
  leader->transform().SetPosition({0, 30, -20});
  Step();
  EXPECT_FALSE(marker->isOnScreen);
  EXPECT_NEAR(labels->position().x, 360, 0.5f);
  EXPECT_NEAR(labels->position().y, 1280, 0.5f);
  EXPECT_NEAR(ArrowDegrees(), 0, 0.5f);
}

TEST_F(Marker, WithoutATargetItLogsItsNameAndStaysPut) {
  engine::ScopedLogCapture log;
  marker->TargetToIndicate.Reset();
  labels->SetPosition({10, 20, 0});
  // Two frames give two log lines: the message comes again in each frame without a target.
  Step(2);
  EXPECT_EQ(log.Count("Attached to Badge"), 2);
  EXPECT_EQ(labels->position(), (Vector3{10, 20, 0}));
}

TEST_F(Marker, TheBadgeTargetsAndEnablesItsMarkerAndTintsItsImagesButNotItsCount) {
  // The marker starts disabled and without a target, so that both have to come from
  // setUpIndicator.
  marker->SetEnabled(false);
  marker->TargetToIndicate.Reset();
  engine::Object& badgeObject = marker->gameObject();
  auto& badge = badgeObject.AddComponent<Kw_Indicator>();
  badge.locationIndicator = marker;
  badge.onScreenText = engine.CreateObject("Count", &badgeObject.transform()).AddComponent<engine::Text>();
  badge.onScreenName = engine.CreateObject("Name", &badgeObject.transform()).AddComponent<engine::Text>();
  for (const char* n : {"Pill", "Head"})
    badge.imageRenders.emplace_back(engine.CreateObject(n, &badgeObject.transform()).AddComponent<engine::Image>());
  const engine::Color countColour = badge.onScreenText->color;
  Step();
  EXPECT_EQ(badgeObject.transform().position(), (Vector3{0, 0, 8000})) << "parked until placed";

  auto group = std::make_shared<Kw_GroupData>();
  group->LeaderName = "Blaze";
  group->GroupCount = 0;
  group->groupColor = {0.9f, 0.2f, 0.1f, 1};
  group->groupLeader = *leader;
  PlaceOver({200, 300, 20});
  badge.setUpIndicator(group);
  EXPECT_TRUE(marker->enabled());
  EXPECT_EQ(marker->TargetToIndicate.Get(), leader);
  EXPECT_EQ(badge.onScreenText->text, "0");
  EXPECT_EQ(badge.onScreenName->text, "Blaze");
  for (const auto& image : badge.imageRenders) EXPECT_EQ(image->color, group->groupColor);
  EXPECT_EQ(badge.onScreenName->color, group->groupColor);
  EXPECT_EQ(badge.onScreenText->color, countColour);
  Step();
  EXPECT_NEAR(labels->position().y, 400, 0.05f) << "the marker runs from the set-up on";
}
