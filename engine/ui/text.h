// A text label on the screen-space canvas: wrapped to its rectangle, aligned in it, in the
// game's bold font at fontSize reference pixels (scaled with the screen like the layout).
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels never swallow touches meant for what lies under them

  std::string text;
  int fontSize = 32;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Words wrap at the rectangle's width; off lets a line run past it.
  bool wrap = true;
  /// A dark rim keeps a label readable over a busy street; alpha 0 draws none.
  Color outlineColor = Color::clear();
  float outlineWidth = 2.0f;
  /// A label whose colour the game sets (a group's) keeps its rim readable: a dark text gets a
  /// light rim instead of the dark one, which would melt into it.
  bool contrastOutline = false;

  /// The rim as drawn: outlineColor, or its light counterpart under a dark text colour.
  Color effectiveOutline() const {
    if (!contrastOutline || outlineColor.a <= 0) return outlineColor;
    const float luma = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
    if (luma >= kDarkText) return outlineColor;
    return {0.96f, 0.97f, 1.0f, outlineColor.a};
  }
  /// Below this luma (0..1) a text counts as dark.
  static constexpr float kDarkText = 0.36f;
};

}  // namespace engine
