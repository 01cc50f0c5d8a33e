// A text label on the screen-space canvas.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class Text : public Component {
 public:
  std::string text;
  Color color = Color::white();
  int fontSize = 32;
};

}  // namespace engine
