/*
 * Feeds made-up pointer events and touches to three steering inputs and checks the headings or
 * angles they produce. The drag pad and the wheel receive their events by direct calls, while the
 * touch yaw reads the engine's touch input and so needs a frame after each change. The pad and the
 * wheel publish their result in static fields that outlast the object, so a test that leaves a
 * heading there has to clear it.
 */
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/player/kw_rotate_character.h"
#include "game/player/kw_steering_wheel.h"
#include "game/player/kw_touch_rotate_single.h"
#include "support/test_world.h"

using engine::PointerEventData;
using engine::Vector2;
using engine::Vector3;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
PointerEventData At(Vector2 p) {
  PointerEventData e;
  e.position = p;
  return e;
}
}  // namespace

// At 96 dots per inch the full distance of 0.3 inch is 28.8 px. An offset of 14.4 px gives length
// 0.5. The offset (-30, -30) is 42.4 px long and is cut to length 1, which makes each part 0.707.
TEST(DragPad, HeadingFromTheDragOffset) {
  struct Case {
    Vector2 offset;
    Vector3 heading;
  };
  const Case cases[] = {
      {{0, 40}, {0, 0, 1}},          // straight up, past 0.3 inch: full length
      {{28.8f, 0}, {1, 0, 0}},       // exactly 0.3 inch right
      {{0, -14.4f}, {0, 0, -0.5f}},  // half the distance: half the length
      {{0, 0}, {0, 0, 0}},           // back on the start point
      {{-30, -30}, {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
  };
  for (const Case& c : cases) ExpectNear(Kw_TouchRotateSingle::Heading(c.offset, 96, 0.3f), c.heading);
}

class Inputs : public TestWorld {};

TEST_F(Inputs, TheDragPadPublishesFromWhereTheDragBeganAndKeepsItAfterRelease) {
  auto& pad = engine.CreateObject("pad").AddComponent<Kw_TouchRotateSingle>();
  Step();
  PointerEventData begin = At({100, 100});
  pad.OnBeginDrag(begin);
  PointerEventData drag = At({100, 200});
  pad.OnDrag(drag);
  ExpectNear(Kw_TouchRotateSingle::eulerRotation, {0, 0, 1});
  // Letting go is not a stop: the last heading stays published.
  pad.OnRelease(drag);
  ExpectNear(Kw_TouchRotateSingle::eulerRotation, {0, 0, 1});
  PointerEventData again = At({300, 300});
  pad.OnBeginDrag(again);
  // From the new start this is straight right. Measured from the old one at (100, 100) it would be
  // a slant of (300, 200), so the check tells the two centres apart.
  PointerEventData right = At({400, 300});
  pad.OnDrag(right);
  ExpectNear(Kw_TouchRotateSingle::eulerRotation, {1, 0, 0});  // a new drag starts a new centre
  Kw_TouchRotateSingle::eulerRotation = {};
}

TEST_F(Inputs, TheWheelAddsUpTurnsAndIgnoresTheCentre) {
  engine::Object& image = engine.CreateObject("wheel");
  image.AddComponent<engine::RectTransform>();
  auto& graphic = image.AddComponent<engine::Image>();
  image.transform().SetPosition({200, 200, 0});
  auto& wheel = engine.CreateObject("wheel logic").AddComponent<Kw_SteeringWheel>();
  wheel.UI_Element = graphic;
  Step();
  // The wheel logic lives on another object, so the trigger found here was put on the picture by
  // the wheel itself.
  ASSERT_NE(image.GetComponent<engine::EventTrigger>(), nullptr);

  PointerEventData press = At({200, 300});  // straight up from the centre
  wheel.PressEvent(press);
  // Round the right side: up, right, down (0 -> 90 -> 180 degrees), twice over.
  for (int lap = 0; lap < 2; ++lap) {
    // The last point lies half a pixel to the right of straight down, which keeps the angle just
    // under 180 and clear of the jump to the other sign. Each lap therefore adds about 179.7
    // degrees, and two laps stay within 1 degree of 360.
    for (Vector2 p : {Vector2{300, 200}, Vector2{200.5f, 100}}) {
      PointerEventData e = At(p);
      wheel.DragEvent(e);
    }
    // A press only sets a new reference angle and adds nothing to the total, unlike a drag to the
    // same point.
    PointerEventData top = At({200, 300});  // jumps back to the top over the left: counts as -0
    wheel.PressEvent(top);
  }
  EXPECT_NEAR(wheel.GetAngle(), 360, 1.0f);
  EXPECT_GT(wheel.GetClampedValue(), 1.0f);
  // About 11 px from the centre, where a tiny movement would mean a large change of angle.
  PointerEventData near = At({205, 210});
  wheel.DragEvent(near);
  EXPECT_NEAR(wheel.GetAngle(), 360, 1.0f) << "within 20 px of the centre the wheel holds";
  Step();
  // The published axis has the opposite sign of the wheel's angle and is read after a frame has
  // passed.
  EXPECT_NEAR(Kw_SteeringWheel::rotationAxis.z, -wheel.GetAngle(), 1e-3f);
}

TEST_F(Inputs, TheTouchYawFacesTheDragDirection) {
  struct Case {
    Vector2 to;
    float angle;
    Vector3 forward;
  };
  // Angles are expected between 0 and 360, so the first case reads 270 and not -90.
  const Case cases[] = {{{100, 0}, 270, {-1, 0, 0}}, {{-100, 0}, 90, {1, 0, 0}}, {{0, 100}, 0, {0, 0, 1}}};
  auto& yaw = engine.CreateObject("yaw").AddComponent<Kw_RotateCharacter>();
  for (const Case& c : cases) {
    engine::Input::TouchDown(0, {400, 400});
    // The touch needs a frame at its starting point, as the drag is measured from there. The
    // release at the end of the loop lets the next case start afresh.
    Step();
    engine::Input::TouchMove(0, Vector2{400, 400} + c.to);
    Step();
    EXPECT_NEAR(yaw.Angle, c.angle, 1e-3f);
    ExpectNear(yaw.transform().forward(), c.forward);
    engine::Input::TouchUp(0, Vector2{400, 400} + c.to);
    Step();
  }
  EXPECT_FLOAT_EQ(Kw_RotateCharacter::Vector2ToAngle({0, -1}), 180);
}
