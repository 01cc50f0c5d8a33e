// A renderer of one built-in mesh: a building box, the ground with its streets, a crown or
// a ground marker.
#pragma once

#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  MeshKind mesh = MeshKind::Box;
  /// Streets drawn when `mesh` is the ground; the plane spans `size.x` by `size.z`.
  GroundStyle ground;

  MeshRenderer() : Renderer(&mesh) {}
};

}  // namespace engine
