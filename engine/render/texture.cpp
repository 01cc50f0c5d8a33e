/*
 * Turns picture files, encoded bytes or one flat colour into RGBA pixel buffers held by shared
 * textures. A file load reads the bytes and passes them to the memory load, which checks the
 * claimed size, decodes with stb_image and copies the pixels out; a failure is logged and comes
 * back as null. One process-wide hook releases a texture's GPU copy when the texture dies.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Built on first use, so the hook can be set or read whatever order static objects are initialised
// in.
std::function<void(unsigned)>& Releaser() {
  static std::function<void(unsigned)> releaser;
  return releaser;
}
}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

Texture::~Texture() {
  // An id of 0 means there is no GPU copy to release.
  if (gpuId_ && Releaser()) Releaser()(gpuId_);
}

void Texture::SetGpuReleaser(std::function<void(unsigned)> releaser) { Releaser() = std::move(releaser); }

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path) {
  std::string bytes;
  const FileReadResult read = ReadSmallFile(path, kMaxFileBytes, bytes);
  if (!read.ok()) {
    Log::Warning("picture " + path + " " + read.reason);
    return nullptr;
  }
  return LoadFromMemory({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "picture " + path);
}

std::shared_ptr<Texture> Texture::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& what) {
  int w = 0, h = 0, n = 0;
  // A few bytes can claim a huge picture: its size is read first, and a picture larger than the
  // cap is refused before any pixel is decoded.
  if (!bytes.empty() && stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n) &&
      static_cast<long long>(w) * h > kMaxPixels) {
    Log::Warning(what + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                 std::to_string(kMaxPixels) + ": refused");
    return nullptr;
  }
  // Asking for 4 channels makes stb_image expand every picture to RGBA, while n still receives the
  // file's own count, so the copy below is sized by 4 and not by n.
  stbi_uc* data =
      bytes.empty() ? nullptr : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    Log::Warning(what + " could not be decoded (" + std::to_string(bytes.size()) +
                 " bytes): " + (stbi_failure_reason() && !bytes.empty() ? stbi_failure_reason() : "no data"));
    return nullptr;
  }
  std::vector<std::uint8_t> px(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return std::make_shared<Texture>(w, h, std::move(px));
}

bool Texture::ReadSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
  int channels = 0;
  return !bytes.empty() &&
         stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) != 0;
}

// The colour is packed with red in the top byte: 0xFF800040 fills each pixel with 255, 128, 0, 64
// on any byte order.
std::shared_ptr<Texture> Texture::Solid(int width, int height, std::uint32_t rgba) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<std::uint8_t>(rgba >> 24);
    px[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    px[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    px[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  return std::make_shared<Texture>(width, height, std::move(px));
}

}  // namespace engine
