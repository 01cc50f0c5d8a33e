// The drag pad: a virtual stick centred where a drag begins. While the finger drags it
// publishes a horizontal heading, screen right as world +x and screen up as world +z.
#pragma once

#include "engine/core/component.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/ui/pointer_event_data.h"

class Kw_TouchRotateSingle : public engine::Component, public engine::IBeginDragHandler, public engine::IDragHandler {
 public:
  /// Drag distance at which the heading reaches full length.
  float maxDistanceInInch = 0.3f;
  /// The player's heading (x, 0, z), length 0 to 1. Lives for the whole process.
  static engine::Vector3 eulerRotation;

  /// A drag begins on the pad: its centre is where the finger is now.
  void OnBeginDrag(engine::PointerEventData& e) override { initialPosition = e.position; }
  /// Every movement of the dragging finger publishes a new heading.
  void OnDrag(engine::PointerEventData& e) override;
  /// The end of a drag keeps the last heading.
  void OnRelease(engine::PointerEventData& /*e*/) {}
  void RotateMesh(engine::Vector3 /*direction*/, bool /*withoutCheck*/) {}

  /// The heading for a drag offset in pixels at `dpi` pixels per inch.
  static engine::Vector3 Heading(engine::Vector2 offsetPixels, float dpi, float maxDistanceInInch);

 protected:
  void Start() override;

 private:
  float dpi = 0;
  engine::Vector2 initialPosition;
  // Never assigned: all four components zero, so applying it leaves a heading as it is.
  engine::Quaternion pov{0, 0, 0, 0};
};
