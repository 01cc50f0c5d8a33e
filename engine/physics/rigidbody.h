// Makes the colliders of its object (and of its children without a Rigidbody of their own) a
// moving body. Moving bodies are what report contacts: two static colliders never touch.
//
// Kinematic (the default here, since people and leaders are moved by navigation or by a
// character controller): the body follows the object's Transform at every step.
// Dynamic: the body moves by `velocity` each step and, unless it is a trigger, is pushed out of
// static solid colliders (as a circle of its footprint's larger half extent); its Transform and
// velocity are updated before the step's contacts are found. Moving bodies do not push each
// other: there is no solver, since everything in this game is moved by navigation or by hand.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class Rigidbody : public Component {
 public:
  bool isKinematic = true;
  /// World velocity of a dynamic body (y ignored); read back after each step.
  Vector3 velocity{};

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TouchColliders();
};

}  // namespace engine
