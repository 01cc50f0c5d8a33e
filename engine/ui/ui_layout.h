// Lays out every canvas (anchors and sizes into Transforms, scaled to the screen) and keeps its
// elements in drawing order, back to front. Both the event system and the drawing read this
// order, so what is drawn on top is what a touch hits.
#pragma once

#include <vector>

#include "engine/core/vector.h"

namespace engine {

class Canvas;
class Graphic;
class Object;
class RectTransform;

struct UIElement {
  Object* object = nullptr;
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;  // null for a plain container
  float alpha = 1.0f;          // product of the canvas groups above
  bool blocksRaycasts = true;
  bool interactable = true;
};

class UILayout {
 public:
  /// Lays out every active canvas and rebuilds the element list.
  static void Update();
  /// Active elements of every canvas, back to front (valid until the next Update).
  static const std::vector<UIElement>& elements();
  /// The topmost element under the screen point (pixels, bottom-left origin) whose graphic
  /// takes touches, or null. Uses the last Update.
  static Object* Raycast(Vector2 screenPoint);

 private:
  static void LayoutTree(Object& node, Vector2 parentSize, Vector2 parentPivot, float alpha, bool blocks,
                         bool interactable);
};

}  // namespace engine
