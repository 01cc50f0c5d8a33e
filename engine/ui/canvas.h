// A screen-space overlay: the root of a tree of UI elements drawn over the 3D view. Elements are
// laid out in reference pixels of a 720x1280 portrait screen and scaled to the real one, so a
// layout looks the same on every phone. Later canvases (by sortingOrder) draw on top.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vector2 referenceResolution{720, 1280};
  /// 0 scales with the screen's width, 1 with its height, between them a blend.
  float matchWidthOrHeight = 0.5f;

  /// Screen pixels per reference pixel for the current screen.
  float scaleFactor() const;

  /// Every canvas alive, in creation order.
  static const std::vector<Canvas*>& All();
  /// Puts the canvas over the screen: centred, scaled to it. The layout does this every frame;
  /// it is done on creation too, so children can be placed in screen pixels at once.
  void Place();

  Canvas();
  ~Canvas() override;

 protected:
  void Awake() override { Place(); }
};

}  // namespace engine
