// Runs the player's leader forward without stopping, on the ground plane, turning smoothly
// toward the heading the drag pad publishes. A wall in the way turns it along the wall, toward
// the side nearer the heading, until the heading is free again; the city's edge turns it back
// into the city, and it keeps that new heading until the next drag.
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

  /// The city's edge: the corners (x, z) of the area the leader runs in. Left empty (the
  /// default), there is no edge to turn back from.
  engine::Vector3 edgeMin, edgeMax;
  /// How far ahead of the leader's body a wall or the edge turns it (m).
  float lookAhead = 0.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  /// The direction the leader turns toward this frame: the heading, turned back from the edge
  /// and along a wall that blocks it. Zero keeps the facing.
  engine::Vector3 SteeringHeading();
  /// `heading` with its parts that run out of the city near the edge turned back in; `turned`
  /// tells whether any was.
  engine::Vector3 AwayFromEdge(engine::Vector3 heading, bool& turned) const;
  /// `ahead` turned by the least multiple of the sweep step toward `side` whose look ahead is
  /// free; zero when none is.
  engine::Vector3 FreeDirection(engine::Vector3 ahead, int side, int& steps) const;

  // The heading turned back from the edge, and the published heading it was turned from: it
  // holds until the drag pad publishes another.
  engine::Vector3 bounce_;
  engine::Vector3 bouncedFrom_;
  // The way the leader slides along the wall in front of it (+1 or -1), 0 with no wall; kept
  // while the wall lasts, so that a head-on wall does not flip it from frame to frame.
  int slideSide_ = 0;
};
