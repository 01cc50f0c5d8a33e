// A picture in memory (RGBA, 8 bits a channel, rows top to bottom), loaded from a file or from
// downloaded bytes. The window's drawing code uploads it to the GPU on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture {
 public:
  Texture(int width, int height, std::vector<std::uint8_t> rgba);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// PNG, JPEG, BMP, TGA or GIF. Null and one log line when the file is missing or damaged.
  static std::shared_ptr<Texture> LoadFromFile(const std::string& path);
  /// A picture file larger than this is refused unread.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  static std::shared_ptr<Texture> LoadFromMemory(std::span<const std::uint8_t> bytes,
                                                 const std::string& what = "picture");
  /// The size a picture file says it has, read without decoding it; false when it is none.
  static bool ReadSize(std::span<const std::uint8_t> bytes, int& width, int& height);
  /// A picture of more pixels than this (4096 x 4096) is refused undecoded.
  static constexpr long long kMaxPixels = 4096LL * 4096;
  /// A solid picture, for placeholders and tests.
  static std::shared_ptr<Texture> Solid(int width, int height, std::uint32_t rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // --- for the drawing code: the GPU copy, made lazily, released through the hook.
  unsigned gpuId() const { return gpuId_; }
  void SetGpuId(unsigned id) { gpuId_ = id; }
  static void SetGpuReleaser(std::function<void(unsigned)> releaser);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  unsigned gpuId_ = 0;
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace engine
