/*
 * Paints the laid-out UI through a private ImGui context, created on the first frame that has an
 * open window. OnBeginGUI opens an ImGui frame; OnEndGUI lays out again, has UIPainter fill the
 * background draw list, splits the commands into plain and textured stretches and sends them to
 * GL. The frameOpen_ flag pairs the two calls, and failed_ turns drawing off for good after a
 * failed start.
 */
#include "engine/ui/ui_draw_module.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/texture.h"
#include "engine/platform/window.h"
#include "engine/ui/gles3/solid_runs.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_painter.h"

namespace engine {
namespace {

constexpr float kAtlasSize = 64.0f;  // glyphs are baked large and scaled down

// Uploads the pixels on first use and stores the GL name in the texture; later calls only return
// that name.
ImTextureID TextureId(Texture& t) {
  if (!t.gpuId()) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    t.SetGpuId(id);
  }
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t.gpuId()));
}

/// A one-texel white texture, sampled without filtering: what the plain fills are drawn with.
GLuint MakeWhiteTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // GL's default minifying filter expects mipmaps; with this single level the texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const unsigned char white[4] = {255, 255, 255, 255};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  return id;
}

}  // namespace

struct UIDrawModule::Impl {
  ImGuiContext* context = nullptr;
  ImFont* font = nullptr;
  GLuint white = 0;
  std::vector<TriangleRun> runs;
  ImVector<ImDrawCmd> commands;
  ~Impl() {
    if (context) {
      // The backend finds its data through the current context, so this one is made current before
      // shutdown and destroyed only afterwards.
      ImGui::SetCurrentContext(context);
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::DestroyContext(context);
    }
    if (white && Window::Current()) glDeleteTextures(1, &white);
  }
  /// Splits every draw command on the font atlas into its plain fills (drawn with the white
  /// texture: the atlas's white pixel is exactly white, so the colours stay the same) and the
  /// rest, keeping their order. Filtered fetches are most of what the UI costs on software GL.
  void SplitPlainFills(ImDrawData* data) {
    // Must run between ImGui::Render and the backend's draw call, since it rewrites the finished
    // command lists in place.
    const ImTextureID font = ImGui::GetIO().Fonts->TexID;
    const ImVec2 uv = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const auto plain = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(white));
    for (int n = 0; n < data->CmdListsCount; ++n) {
      ImDrawList* list = data->CmdLists[n];
      commands.resize(0);
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        // Callbacks and pictures with their own texture pass through whole; so does everything
        // when there is no white texture.
        if (cmd.UserCallback || cmd.TextureId != font || !white) {
          commands.push_back(cmd);
          continue;
        }
        SplitSolidRuns(
            [&](std::uint32_t i) {
              // Indices count from the command's VtxOffset, so it is added to reach the vertex in
              // the list's shared buffer.
              const ImDrawVert& v =
                  list->VtxBuffer[static_cast<int>(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(i)])];
              // Exact comparison works because ImGui copies this very uv into the vertices of
              // plain fills.
              return v.uv.x == uv.x && v.uv.y == uv.y;
            },
            cmd.IdxOffset, cmd.ElemCount, runs);
        for (const TriangleRun& r : runs) {
          // Copying keeps the clip rectangle and vertex offset. A command of 12 indices from 30
          // whose first two triangles are plain becomes 30..35 on white and 36..41 on the atlas.
          ImDrawCmd part = cmd;
          part.IdxOffset = r.first;
          part.ElemCount = r.count;
          if (r.solid) part.TextureId = plain;
          commands.push_back(part);
        }
      }
      // The swap hands the list its new commands and leaves the old storage here for the next list
      // to reuse.
      list->CmdBuffer.swap(commands);
    }
  }
};

UIDrawModule::UIDrawModule(Window* window) : window_(window) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
UIDrawModule::~UIDrawModule() = default;

Window* UIDrawModule::target() const {
  Window* w = window_ ? window_ : Window::Current();
  return w && w->isOpen() ? w : nullptr;
}

void UIDrawModule::OnBeginGUI() {
  Window* w = target();
  if (!w || failed_) return;
  if (!impl_) {
    impl_ = std::make_unique<Impl>();
    impl_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl_->context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(kFontPath, ec)) {
      ImFontConfig cfg;
      cfg.OversampleH = 2;
      impl_->font = io.Fonts->AddFontFromFileTTF(kFontPath, kAtlasSize, &cfg);
    }
    if (!impl_->font) {
      Log::Warning(std::string("font ") + kFontPath + " missing (package fonts-dejavu-core): using the built-in font");
      ImFontConfig cfg;
      cfg.SizePixels = 13.0f;
      impl_->font = io.Fonts->AddFontDefault(&cfg);
    }
    if (!ImGui_ImplOpenGL3_Init(w->isGles() ? "#version 300 es" : "#version 330 core")) {
      Log::Error("the UI renderer could not start: no UI will be drawn");
      failed_ = true;
      impl_.reset();
      return;
    }
    impl_->white = MakeWhiteTexture();
    // GL names can only be deleted while a context exists, so a texture released after the window
    // has gone skips the call.
    Texture::SetGpuReleaser([](unsigned id) {
      if (Window::Current()) glDeleteTextures(1, &id);
    });
  }
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w->width()), static_cast<float>(w->height()));
  // ImGui requires a positive time step after its first frame, so a zero delta is replaced by a
  // sixtieth of a second.
  io.DeltaTime = Time::unscaledDeltaTime() > 0 ? Time::unscaledDeltaTime() : 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  frameOpen_ = true;
}

void UIDrawModule::OnEndGUI() {
  if (!frameOpen_ || !impl_) return;
  frameOpen_ = false;
  ImGui::SetCurrentContext(impl_->context);
  UILayout::Update();  // the game moved things during the frame
  UIPainter::Paint(ImGui::GetBackgroundDrawList(), impl_->font, [](Texture& t) { return TextureId(t); });
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  impl_->SplitPlainFills(data);
  drawCalls_ = 0;
  // Counted after the split, so each plain or textured stretch adds one.
  for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
  ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace engine
