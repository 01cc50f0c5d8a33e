// A text label on the screen-space canvas: wrapped to its rectangle, aligned in it, in the
// game's bold font at fontSize reference pixels (scaled with the screen like the layout).
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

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
};

}  // namespace engine
