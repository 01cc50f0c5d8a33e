// Paints the laid-out canvases, then the immediate-mode GUI, into an ImGui draw list: images,
// pictures, labels (wrapped, aligned, outlined) and GUI boxes and buttons. Internal to the UI
// layer; it needs no GPU, so benchmarks can run it headless.
#pragma once

#include <imgui.h>

#include <functional>

namespace engine {

class Texture;

class UIPainter {
 public:
  /// Gives the draw-list id of a picture (uploading it when needed).
  using TextureResolver = std::function<ImTextureID(Texture&)>;
  /// Paints UILayout::elements() and GUI::commands() as of now.
  static void Paint(ImDrawList* drawList, ImFont* font, const TextureResolver& texture);
};

}  // namespace engine
