// A picture shown as it is, from a file or from downloaded bytes (promotion icons and pages).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  /// Null shows nothing (the colour alone is not drawn).
  TextureRef texture;

  /// Loads the picture; keeps the old one and returns false (one log line) when it fails.
  bool LoadFromFile(const std::string& path);
  bool LoadFromBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace engine
