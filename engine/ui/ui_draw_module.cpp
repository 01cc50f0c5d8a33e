#include "engine/ui/ui_draw_module.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

constexpr float kAtlasSize = 64.0f;  // glyphs are baked large and scaled down

ImU32 ToImColor(Color c, float alpha = 1.0f) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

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

/// Text wrapped to `width` (0: no wrap) and aligned in the box [min, max] (top-left origin).
void DrawText(ImDrawList* dl, ImFont* font, float size, ImVec2 min, ImVec2 max, const std::string& text,
              TextAnchor align, bool wrap, ImU32 color, ImU32 outline, float outlineWidth) {
  if (text.empty() || size <= 0.5f) return;
  const float width = max.x - min.x;
  const float scale = size / font->FontSize;
  struct Line {
    const char* b;
    const char* e;
    float w;
  };
  Line lines[64];
  int count = 0;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && count < 64) {
    const char* nl = std::find(p, end, '\n');
    const char* stop = nl;
    if (wrap && width > size) {
      const char* w = font->CalcWordWrapPositionA(scale, p, nl, width);
      if (w > p && w < nl) stop = w;
    }
    const float lw = font->CalcTextSizeA(size, FLT_MAX, 0.0f, p, stop).x;
    lines[count++] = {p, stop, lw};
    p = stop;
    while (p < end && (*p == ' ' || *p == '\n')) {
      const bool brk = *p == '\n';
      ++p;
      if (brk) break;
    }
  }
  const float lineH = size * 1.15f;
  const float total = lineH * static_cast<float>(count);
  const int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
  float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - total) * 0.5f : max.y - total;
  for (int i = 0; i < count; ++i, y += lineH) {
    const float x = col == 0 ? min.x : col == 1 ? (min.x + max.x - lines[i].w) * 0.5f : max.x - lines[i].w;
    const ImVec2 at(std::floor(x), std::floor(y + (lineH - size) * 0.5f));
    if ((outline >> IM_COL32_A_SHIFT) & 0xFF) {
      const float o = outlineWidth;
      const ImVec2 offsets[] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}, {-o, -o}, {o, -o}, {-o, o}, {o, o}};
      for (const ImVec2& d : offsets) dl->AddText(font, size, ImVec2(at.x + d.x, at.y + d.y), outline, lines[i].b, lines[i].e);
    }
    dl->AddText(font, size, at, color, lines[i].b, lines[i].e);
  }
}

}  // namespace

struct UIDrawModule::Impl {
  ImGuiContext* context = nullptr;
  ImFont* font = nullptr;
  ~Impl() {
    if (context) {
      ImGui::SetCurrentContext(context);
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::DestroyContext(context);
    }
  }
};

UIDrawModule::UIDrawModule(Window* window) : window_(window) {}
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
    Texture::SetGpuReleaser([](unsigned id) {
      if (Window::Current()) glDeleteTextures(1, &id);
    });
  }
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w->width()), static_cast<float>(w->height()));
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
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  ImFont* font = impl_->font;
  const float h = static_cast<float>(Screen::height());
  auto flip = [h](Vector3 p) { return ImVec2(p.x, h - p.y); };

  for (const UIElement& el : UILayout::elements()) {
    if (!el.graphic || !el.graphic->isActiveAndEnabled() || el.alpha <= 0.001f) continue;
    Vector3 c[4];
    el.rect->GetWorldCorners(c);
    const ImVec2 bl = flip(c[0]), tl = flip(c[1]), tr = flip(c[2]), br = flip(c[3]);
    const ImVec2 mn(std::min({bl.x, tl.x, tr.x, br.x}), std::min({bl.y, tl.y, tr.y, br.y}));
    const ImVec2 mx(std::max({bl.x, tl.x, tr.x, br.x}), std::max({bl.y, tl.y, tr.y, br.y}));
    const bool axisAligned = std::fabs(tl.x - bl.x) < 0.01f && std::fabs(tr.y - tl.y) < 0.01f;
    const float scale = el.object->transform().lossyScale().x;
    Color tint = el.graphic->color;
    if (const Button* b = el.object->GetComponent<Button>(); b && b->targetGraphic.Get() == el.graphic)
      tint = Multiply(tint, b->currentTint());

    if (auto* img = dynamic_cast<Image*>(el.graphic)) {
      const ImU32 col = ToImColor(tint, el.alpha);
      const float radius = img->cornerRadius * scale;
      if (img->sprite) {
        const ImTextureID id = TextureId(*img->sprite);
        if (axisAligned) dl->AddImageRounded(id, mn, mx, ImVec2(0, 0), ImVec2(1, 1), col, radius);
        else dl->AddImageQuad(id, tl, tr, br, bl, ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1), col);
      } else if (axisAligned) {
        dl->AddRectFilled(mn, mx, col, radius);
      } else {
        dl->AddQuadFilled(tl, tr, br, bl, col);
      }
    } else if (auto* raw = dynamic_cast<RawImage*>(el.graphic)) {
      if (raw->texture)
        dl->AddImageQuad(TextureId(*raw->texture), tl, tr, br, bl, ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                         ImVec2(0, 1), ToImColor(tint, el.alpha));
    } else if (auto* text = dynamic_cast<Text*>(el.graphic)) {
      DrawText(dl, font, static_cast<float>(text->fontSize) * scale, mn, mx, text->text, text->alignment, text->wrap,
               ToImColor(tint, el.alpha), ToImColor(text->outlineColor, el.alpha), std::max(1.0f, text->outlineWidth * scale));
    }
  }

  const float gs = GUI::EffectiveFontSize();
  for (const GUI::Command& cmd : GUI::commands()) {
    const ImVec2 mn(cmd.rect.x, cmd.rect.y), mx(cmd.rect.xMax(), cmd.rect.yMax());
    const ImU32 fg = ToImColor(cmd.content);
    switch (cmd.kind) {
      case GUI::Command::Kind::Label:
        DrawText(dl, font, gs, mn, mx, cmd.text, TextAnchor::UpperLeft, true, fg, IM_COL32(0, 0, 0, 160), 1.5f);
        break;
      case GUI::Command::Kind::Box:
        dl->AddRectFilled(mn, mx, ToImColor(cmd.background), gs * 0.3f);
        DrawText(dl, font, gs, mn, mx, cmd.text, TextAnchor::UpperCenter, true, fg, 0, 0);
        break;
      case GUI::Command::Kind::Button: {
        Color bg = cmd.background;
        if (cmd.pressed) bg = {bg.r * 0.6f, bg.g * 0.6f, bg.b * 0.6f, bg.a};
        dl->AddRectFilled(mn, mx, ToImColor(bg), gs * 0.35f);
        dl->AddRect(mn, mx, IM_COL32(255, 255, 255, 90), gs * 0.35f, 0, 2.0f);
        DrawText(dl, font, gs, mn, mx, cmd.text, TextAnchor::MiddleCenter, true, fg, 0, 0);
        break;
      }
    }
  }

  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  drawCalls_ = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
  ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace engine
