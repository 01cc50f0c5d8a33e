// The bytes of a small grey PNG picture, for tests that serve or decode pictures.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string Png(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4), 200);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}
