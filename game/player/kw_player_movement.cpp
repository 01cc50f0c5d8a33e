/*
 * Each frame moves the leader along its present facing and then turns it toward the shared heading
 * from Kw_TouchRotateSingle, so a new heading affects the path from the next frame on.
 */
#include "game/player/kw_player_movement.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "game/player/kw_touch_rotate_single.h"

using engine::Quaternion;
using engine::Vector3;

void Kw_PlayerMovement::Start() {
  controller = GetComponent<engine::CharacterController>();
  thisTrans = transform();
}

void Kw_PlayerMovement::Update() {
  engine::Transform& t = transform();
  const float dt = engine::Time::deltaTime();
  moveDirection = t.rotation() * Vector3::forward();
  moveDirection = moveDirection * speed;
  if (controller) {
    controller->Move(moveDirection * dt);
  } else {
    t.Translate(moveDirection * dt);
  }
  const Vector3 p = t.position();
  // Pins the leader back to height 0 after the move, whichever branch made it.
  if (p.y != 0) t.SetPosition({p.x, 0, p.z});

  const Vector3 heading = Kw_TouchRotateSingle::eulerRotation;
  // A zero heading has no direction to look in, so the current facing is kept.
  if (heading != Vector3::zero()) {
    const Quaternion target = Quaternion::LookRotation(heading, Vector3::up());
    // The fraction grows with frame time: 0.02 s turns 0.2 of the way, and from 0.1 s on the turn
    // completes at once.
    t.SetLocalRotation(Quaternion::Lerp(t.localRotation(), target, std::clamp(dt * 10.0f, 0.0f, 1.0f)));
  }
}
