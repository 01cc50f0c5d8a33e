// An on-screen wheel turned by dragging around its centre. It turns its own image and publishes
// the summed angle; nothing in the match steers by it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

class Kw_SteeringWheel : public engine::Component {
 public:
  engine::Handle<engine::Graphic> UI_Element;
  static engine::Vector3 rotationAxis;
  engine::Vector3 rotations;

  void PressEvent(engine::PointerEventData& e);
  void DragEvent(engine::PointerEventData& e);
  void ReleaseEvent(engine::PointerEventData& e);
  /// The summed angle in degrees, positive clockwise, unbounded.
  float GetAngle() const { return wheelAngle; }
  /// The angle over the maximum steering angle; not limited to -1..1.
  float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void InitEventsSystem();
  /// Unsigned angle between straight up and the pointer as seen from the centre.
  float AngleFromUp(engine::Vector2 pointer) const;

  engine::Handle<engine::RectTransform> rectT;
  engine::Vector2 centerPoint;
  float maximumSteeringAngle = 200;
  float wheelReleasedSpeed = 200;
  float wheelAngle = 0;
  float wheelPrevAngle = 0;
  bool wheelBeingHeld = false;
};
