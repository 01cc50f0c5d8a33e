// The renderer of a character figure. It is posed by the AnimationInstance (engine/anim) on its
// object or the nearest one above it, from the bundle AnimationManager loaded; without either it
// stands in its rest pose. With instancing on, every figure of a frame is drawn in one call,
// whatever its material.
#pragma once

#include "engine/core/handle.h"
#include "engine/render/renderer.h"

namespace engine {

class AnimationInstance;

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() : Renderer(&kFigure) {}
  /// The animation player that poses this figure, or null.
  AnimationInstance* animation() const;

  struct Pose {
    int rowA = -1;    // bundle row faded from (or the only one); -1: rest pose
    int rowB = -1;    // bundle row faded into
    float blend = 0;  // 0: rowA only, 1: rowB only
  };
  /// The pose to draw this frame.
  Pose CurrentPose() const;

 private:
  static constexpr MeshKind kFigure = MeshKind::Figure;
  mutable Handle<AnimationInstance> animation_;
  mutable bool lookedUp_ = false;
};

}  // namespace engine
