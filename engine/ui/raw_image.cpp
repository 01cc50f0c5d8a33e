/*
 * Both loaders build the new texture in a local and move it into the member only once it is known
 * to be non-null.
 */
#include "engine/ui/raw_image.h"

namespace engine {

bool RawImage::LoadFromFile(const std::string& path) {
  TextureRef t = Texture::LoadFromFile(path);
  if (!t) return false;
  texture = std::move(t);
  return true;
}

bool RawImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  TextureRef t = Texture::LoadFromMemory(bytes, "downloaded picture");
  if (!t) return false;
  texture = std::move(t);
  return true;
}

}  // namespace engine
