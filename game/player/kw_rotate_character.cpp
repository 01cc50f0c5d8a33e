/*
 * Keeps the point where the first touch began and, on each move, sets the rotation about the
 * vertical axis from the drag's angle.
 */
#include "game/player/kw_rotate_character.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/input/input.h"

float Kw_RotateCharacter::Vector2ToAngle(engine::Vector2 v) {
  // Subtracting 90 puts zero at straight up, and adding 360 keeps the value positive for fmod.
  // Left gives 180 - 90 + 360 = 450, which wraps to 90.
  return std::fmod(std::atan2(v.y, v.x) * 57.29578f - 90.0f + 360.0f, 360.0f);
}

void Kw_RotateCharacter::Update() {
  using engine::Input;
  using engine::TouchPhase;
  if (Input::touchCount() == 0) return;
  const engine::Touch touch = Input::GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    startPos = touch.position;
    LastAngle = 0;
  }
  if (touch.phase == TouchPhase::Moved) {
    direction = touch.position - startPos;
    Angle = Vector2ToAngle(direction);
    transform().SetRotation(engine::Quaternion::AngleAxis(Angle, engine::Vector3::up()));
  }
}
