// Turns its object to face the way the first touch drags from where it began.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"

class Kw_RotateCharacter : public engine::Component {
 public:
  float Angle = 0;
  float LastAngle = 0;
  engine::Vector2 startPos;
  engine::Vector2 direction;

  /// Degrees clockwise from straight up, in 0..360: up 0, left 90, down 180, right 270.
  static float Vector2ToAngle(engine::Vector2 v);

 protected:
  void Update() override;
};
