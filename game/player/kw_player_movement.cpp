/*
 * Moves the leader along its facing each frame, then turns the facing toward what SteeringHeading
 * returns, so a new heading bends the path from the next frame on. SteeringHeading starts from the
 * drag pad's static heading, lets AwayFromEdge mirror it at the city's edge, and uses
 * FreeDirection to bend it around a wall. bounce_ and slideSide_ carry those choices from frame to
 * frame.
 */
#include "game/player/kw_player_movement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "game/player/kw_touch_rotate_single.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
// Directions tried around a wall, each this much farther from the heading, up to a reversal.
constexpr float kSweepDegrees = 15;
// 12 steps of 15 degrees reach 180.
constexpr int kSweepSteps = 12;

Vector3 Flat(Vector3 v) {
  v.y = 0;
  const float m = v.magnitude();
  // A vector with almost no horizontal length gives zero instead of a division by nearly 0.
  return m > 1e-6f ? v / m : Vector3{};
}
}  // namespace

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
  if (p.y != 0) t.SetPosition({p.x, 0, p.z});

  const Vector3 heading = SteeringHeading();
  if (heading != Vector3::zero()) {
    const Quaternion target = Quaternion::LookRotation(heading, Vector3::up());
    // Covers dt * 10 of the remaining turn: a fifth at 0.02 s, all of it from 0.1 s up.
    t.SetLocalRotation(Quaternion::Lerp(t.localRotation(), target, std::clamp(dt * 10.0f, 0.0f, 1.0f)));
  }
}

Vector3 Kw_PlayerMovement::SteeringHeading() {
  const Vector3 published = Kw_TouchRotateSingle::eulerRotation;
  // The drag pad keeps its last heading after release, so only a changed value ends the bounce.
  if (bounce_ != Vector3::zero() && published != bouncedFrom_) bounce_ = {};  // the player steered again
  Vector3 heading = bounce_ != Vector3::zero() ? bounce_ : published;
  const Vector3 facing = Flat(transform().forward());

  bool turned = false;
  const Vector3 back = AwayFromEdge(heading != Vector3::zero() ? heading : facing, turned);
  if (turned) {
    bounce_ = heading = back;
    bouncedFrom_ = published;
  }

  // With no heading the leader runs where it faces, and that is what a wall must not stop.
  const Vector3 ahead = heading != Vector3::zero() ? Flat(heading) : facing;
  engine::CharacterController* body = controller.Get();
  if (!body || ahead == Vector3::zero() || !body->WouldBeBlocked(ahead * lookAhead)) {
    // Forgetting the side lets the next wall choose afresh.
    slideSide_ = 0;
    return heading;
  }
  int steps = 0;
  if (slideSide_ == 0) {
    // The side that frees sooner is the one the heading leans to; head-on, the way the leader
    // already faces decides, and a dead straight hit turns clockwise.
    int right = 0, left = 0;
    FreeDirection(ahead, 1, right);
    FreeDirection(ahead, -1, left);
    // 0 means no free direction on that side; 13 makes it lose to a side that frees at any step,
    // such as 4.
    if (right == 0) right = kSweepSteps + 1;
    if (left == 0) left = kSweepSteps + 1;
    if (right != left) slideSide_ = right < left ? 1 : -1;
    else slideSide_ = Vector3::Cross(ahead, facing).y < 0 ? -1 : 1;
  }
  Vector3 along = FreeDirection(ahead, slideSide_, steps);
  // The kept side may be blocked through its whole sweep; if the other is too, the heading stands.
  if (along == Vector3::zero()) along = FreeDirection(ahead, -slideSide_, steps);
  return along != Vector3::zero() ? along : heading;
}

Vector3 Kw_PlayerMovement::AwayFromEdge(Vector3 heading, bool& turned) const {
  turned = false;
  if (!(edgeMax.x > edgeMin.x && edgeMax.z > edgeMin.z)) return heading;
  const Vector3 at = transform().position();
  const float radius = controller ? controller->radius : 0.0f;
  const float near = radius + lookAhead;
  auto turnBack = [&](float& part, bool outward) {
    if (!outward) return;
    part = -part;
    turned = true;
  };
  // With radius 0.5 and lookAhead 0.5, a leader 0.8 from the low x edge heading (-0.6, 0, 0.8)
  // gets (0.6, 0, 0.8). Inward parts are left alone, so the turned heading is not flipped back on
  // the next frame.
  turnBack(heading.x, at.x - edgeMin.x < near && heading.x < 0);
  turnBack(heading.x, edgeMax.x - at.x < near && heading.x > 0);
  turnBack(heading.z, at.z - edgeMin.z < near && heading.z < 0);
  turnBack(heading.z, edgeMax.z - at.z < near && heading.z > 0);
  return heading;
}

Vector3 Kw_PlayerMovement::FreeDirection(Vector3 ahead, int side, int& steps) const {
  steps = 0;
  const engine::CharacterController* body = controller.Get();
  if (!body) return {};
  for (int k = 1; k <= kSweepSteps; ++k) {
    const Vector3 d = Flat(Quaternion::AngleAxis(static_cast<float>(side * k) * kSweepDegrees, Vector3::up()) * ahead);
    if (!body->WouldBeBlocked(d * lookAhead)) {
      steps = k;
      return d;
    }
  }
  return {};
}
