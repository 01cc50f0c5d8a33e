// What the renderer needs to draw the city, without tying the city to a renderer: a building
// is a box of `size` (its BoxCollider's) standing on its object's position, in `material`;
// the ground is a plane of `size` with streets every `blockPitch`, `streetWidth` wide.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"
#include "engine/render/material.h"

class BuildingLook : public engine::Component {
 public:
  engine::MaterialRef material;
  /// Full extents; the box's base is at the object's position.
  engine::Vector3 size{1, 1, 1};
};

class GroundLook : public engine::Component {
 public:
  engine::MaterialRef material;
  /// Extents on x and z, centred on the object's position.
  engine::Vector3 size{1, 0, 1};
  float streetWidth = 8;
  /// Distance between the centres of neighbouring streets.
  float blockPitch = 26;
};
