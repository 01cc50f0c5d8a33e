// The rectangle of a UI element, placed relative to its parent's rectangle: anchors (fractions
// of the parent), a pivot (fraction of itself), an offset from the anchors and a size, all in
// the canvas's reference pixels. The layout writes the result into the object's Transform, whose
// world position is then the pivot in screen pixels (bottom-left origin). Moving the Transform
// directly (as markers that follow a leader do) is kept: the offset is taken from it (before the
// first layout, only when the offset was left at zero).
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class Camera;

class RectTransform : public Component {
 public:
  // Found by its mark: the layout looks it up on every element each frame.
  static constexpr unsigned char kKindMark = 1;
  using KindMarked = RectTransform;
  RectTransform() { AddKindMark(kKindMark); }

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  /// Pivot's offset from the anchor point.
  Vector2 anchoredPosition;
  /// Size beyond the anchors' span (the whole size when both anchors coincide).
  Vector2 sizeDelta{100, 100};

  /// Fills the parent: anchors at the corners, no offset.
  void Stretch();
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  /// Size in reference pixels, as of the last layout.
  Vector2 rectSize() const { return size_; }
  /// Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 (&corners)[4]) const;
  /// Whether the screen point (pixels, bottom-left origin) lies inside, rotation included.
  bool ContainsScreenPoint(Vector2 point) const;

 private:
  friend class UILayout;
  Vector2 size_;
  Vector3 lastWritten_;
  bool laidOut_ = false;
};

class RectTransformUtility {
 public:
  /// The screen point of a world position as seen by `camera`; for an overlay canvas (no
  /// camera) the world position already is the screen point.
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

}  // namespace engine
