/*
 * Turns pointer events on the wheel's graphic into a running angle. A press fixes the centre and a
 * reference angle, each drag adds the change since the previous event, and a release applies one
 * last drag. Update then copies the sum to the image and to the static rotationAxis, so readers
 * see it once a frame.
 */
#include "game/player/kw_steering_wheel.h"

#include "engine/core/object.h"
#include "engine/core/static_reset.h"
#include "engine/render/camera.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using engine::Vector2;
using engine::Vector3;

engine::Vector3 Kw_SteeringWheel::rotationAxis;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { Kw_SteeringWheel::rotationAxis = {}; }};
}  // namespace

void Kw_SteeringWheel::Start() {
  if (!UI_Element) return;
  rectT = UI_Element->GetComponent<engine::RectTransform>();
  InitEventsSystem();
}

void Kw_SteeringWheel::InitEventsSystem() {
  engine::Object& element = UI_Element->gameObject();
  auto* trigger = element.GetComponent<engine::EventTrigger>();
  // Reuses a trigger already on the element, and adds one only when it is missing.
  if (!trigger) trigger = &element.AddComponent<engine::EventTrigger>();
  trigger->AddListener(engine::EventTriggerType::PointerDown, [this](engine::PointerEventData& e) { PressEvent(e); });
  trigger->AddListener(engine::EventTriggerType::Drag, [this](engine::PointerEventData& e) { DragEvent(e); });
  trigger->AddListener(engine::EventTriggerType::PointerUp, [this](engine::PointerEventData& e) { ReleaseEvent(e); });
}

float Kw_SteeringWheel::AngleFromUp(Vector2 pointer) const {
  const Vector2 d = pointer - centerPoint;
  return Vector3::Angle({0, 1, 0}, {d.x, d.y, 0});
}

void Kw_SteeringWheel::PressEvent(engine::PointerEventData& e) {
  wheelBeingHeld = true;
  if (rectT) {
    // The centre is taken anew at each press, so a wheel that has moved between drags still
    // measures correctly.
    const Vector3 world = rectT->transform().position();
    // An overlay canvas is already in screen pixels; a camera canvas needs projecting.
    const Vector3 screen = e.pressEventCamera ? e.pressEventCamera->WorldToScreenPoint(world) : world;
    centerPoint = {screen.x, screen.y};
  }
  wheelPrevAngle = AngleFromUp(e.position);
}

void Kw_SteeringWheel::DragEvent(engine::PointerEventData& e) {
  const float a = AngleFromUp(e.position);
  // Close to the centre a tiny movement swings the angle widely, so nothing is added within 20
  // pixels.
  if (Vector2::Distance(e.position, centerPoint) > 20.0f) {
    if (e.position.x > centerPoint.x) {
      // The angle from up is unsigned, so the side decides the sign. Clockwise on the right, 30 to
      // 50 adds 20; clockwise on the left, 50 to 30 subtracts -20, which also adds 20.
      wheelAngle += a - wheelPrevAngle;
    } else {
      wheelAngle -= a - wheelPrevAngle;
    }
  }
  // Updated even inside the dead zone, so the wheel does not jump when the pointer leaves it.
  wheelPrevAngle = a;
}

void Kw_SteeringWheel::ReleaseEvent(engine::PointerEventData& e) {
  DragEvent(e);
  wheelBeingHeld = false;
}

void Kw_SteeringWheel::Update() {
  // Negated because a positive turn about z is counterclockwise on screen, while wheelAngle grows
  // clockwise.
  if (rectT) rectT->transform().SetLocalEulerAngles({0, 0, -wheelAngle});
  rotationAxis = {0, 0, -wheelAngle};
  rotations = rotationAxis;
}
