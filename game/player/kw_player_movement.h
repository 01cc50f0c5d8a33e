// Runs the player's leader forward without stopping, on the ground plane, turning smoothly
// toward the heading the drag pad publishes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"

namespace engine {
class CharacterController;
class Transform;
}  // namespace engine

class Kw_PlayerMovement : public engine::Component {
 public:
  float speed = 6;
  float jumpSpeed = 8;
  float gravity = 20;
  engine::Vector3 moveDirection;
  engine::Handle<engine::CharacterController> controller;
  engine::Vector3 pos;
  engine::Handle<engine::Transform> thisTrans;

 protected:
  void Start() override;
  void Update() override;
};
