// The base of every visible UI element (images, pictures, labels): a colour, and whether it
// takes touches. The topmost graphic that takes touches under a finger receives its events.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class Graphic : public Component {
 public:
  // Found by its mark: the layout looks it up on every element each frame.
  static constexpr unsigned char kKindMark = 2;
  using KindMarked = Graphic;
  Graphic() { AddKindMark(kKindMark); }

  Color color = Color::white();
  /// Whether touches stop here. An invisible (alpha 0) graphic still takes them: that is how
  /// a transparent drag pad works.
  bool raycastTarget = true;
};

}  // namespace engine
