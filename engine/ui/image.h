// A filled rectangle or a picture (sprite) tinted by its colour.
#pragma once

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  /// Drawn stretched over the rectangle; without one the rectangle is filled with the colour.
  TextureRef sprite;
  /// Rounded corners, in reference pixels (not for rotated images).
  float cornerRadius = 0;
};

}  // namespace engine
