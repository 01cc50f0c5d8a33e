/*
 * Converts the laid-out elements and the GUI commands into draw-list calls. Later calls cover
 * earlier ones, so the element list is painted in its own order and the GUI commands come last.
 * Canvas corners are flipped from a bottom-left to a top-left origin, while GUI rectangles are
 * used as they are. Both paths share DrawText for breaking, aligning and outlining text.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

// Each channel is clamped and rounded to the nearest byte, so 0.5 becomes 128. The extra alpha
// multiplies the colour's own before clamping.
ImU32 ToImColor(Color c, float alpha = 1.0f) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// Text wrapped to `width` (0: no wrap) and aligned in the box [min, max] (top-left origin).
void DrawText(ImDrawList* dl, ImFont* font, float size, ImVec2 min, ImVec2 max, const std::string& text,
              TextAnchor align, bool wrap, ImU32 color, ImU32 outline, float outlineWidth) {
  // Also ends the call for letters too small to see, before any measuring.
  if (text.empty() || size <= 0.5f) return;
  const float width = max.x - min.x;
  const float scale = size / font->FontSize;
  struct Line {
    const char* b;
    const char* e;
    float w;
  };
  // A fixed array avoids an allocation per label; text after the 64th line is not drawn.
  Line lines[64];
  int count = 0;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && count < 64) {
    const char* nl = std::find(p, end, '\n');
    const char* stop = nl;
    // A box no wider than one letter size is not wrapped, only split at newlines.
    if (wrap && width > size) {
      const char* w = font->CalcWordWrapPositionA(scale, p, nl, width);
      // Takes the wrap point only if it moves forward and comes before the newline. Otherwise the
      // line runs to the newline, so the loop cannot stall on a wrap point equal to p.
      if (w > p && w < nl) stop = w;
    }
    const float lw = font->CalcTextSizeA(size, FLT_MAX, 0.0f, p, stop).x;
    lines[count++] = {p, stop, lw};
    p = stop;
    // Swallows the spaces at a break and at most one newline. "a\n\nb" therefore keeps its empty
    // middle line, and spaces after a newline stay as indentation.
    while (p < end && (*p == ' ' || *p == '\n')) {
      const bool brk = *p == '\n';
      ++p;
      if (brk) break;
    }
  }
  // TextInkBox in ui_rects.cpp uses the same 1.15 line height; change both together or its boxes
  // stop matching what is painted.
  const float lineH = size * 1.15f;
  const float total = lineH * static_cast<float>(count);
  // The anchor value counts along rows of three: 5 gives column 2 and row 1, which is
  // right-aligned and vertically centred.
  const int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
  float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - total) * 0.5f : max.y - total;
  for (int i = 0; i < count; ++i, y += lineH) {
    const float x = col == 0 ? min.x : col == 1 ? (min.x + max.x - lines[i].w) * 0.5f : max.x - lines[i].w;
    // Centres the letters in their line slot, 1.5 pixels down for size 20 in a slot of 23, then
    // snaps to whole pixels.
    const ImVec2 at(std::floor(x), std::floor(y + (lineH - size) * 0.5f));
    // An outline with zero alpha costs no draw calls; GUI boxes and buttons pass 0 for this.
    if ((outline >> IM_COL32_A_SHIFT) & 0xFF) {
      const float o = outlineWidth;
      // Eight shifted copies form the outline. They go in before the fill, which must end up on
      // top.
      const ImVec2 offsets[] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}, {-o, -o}, {o, -o}, {-o, o}, {o, o}};
      for (const ImVec2& d : offsets)
        dl->AddText(font, size, ImVec2(at.x + d.x, at.y + d.y), outline, lines[i].b, lines[i].e);
    }
    dl->AddText(font, size, at, color, lines[i].b, lines[i].e);
  }
}

}  // namespace

void UIPainter::Paint(ImDrawList* dl, ImFont* font, const TextureResolver& texture) {
  const float h = static_cast<float>(Screen::height());
  // On a screen 1080 high, a layout y of 1000 becomes 80.
  auto flip = [h](Vector3 p) { return ImVec2(p.x, h - p.y); };

  for (const UIElement& el : UILayout::elements()) {
    if (!el.graphic || !el.graphic->isActiveAndEnabled() || el.alpha <= 0.001f) continue;
    Vector3 c[4];
    el.rect->GetWorldCorners(c);
    const ImVec2 bl = flip(c[0]), tl = flip(c[1]), tr = flip(c[2]), br = flip(c[3]);
    // The upright box around all four corners. Text is always drawn in this box, even when its
    // element is turned.
    const ImVec2 mn(std::min({bl.x, tl.x, tr.x, br.x}), std::min({bl.y, tl.y, tr.y, br.y}));
    const ImVec2 mx(std::max({bl.x, tl.x, tr.x, br.x}), std::max({bl.y, tl.y, tr.y, br.y}));
    const bool axisAligned = std::fabs(tl.x - bl.x) < 0.01f && std::fabs(tr.y - tl.y) < 0.01f;
    // A picture turned by 90 or 180 degrees still has axis-aligned corners but must be drawn
    // turned: only an upright one may take the rounded-rectangle shortcut.
    const bool upright = axisAligned && tl.x < tr.x && tl.y < bl.y;
    // Converts font sizes, corner radii and outline widths from canvas units to pixels. Only the x
    // scale is read, so it stands for both axes.
    const float scale = el.object->transform().lossyScale().x;
    Color tint = el.graphic->color;
    // The tint applies only where the button sits on the same object as its target graphic.
    if (const Button* b = el.object->GetComponent<Button>(); b && b->targetGraphic.Get() == el.graphic)
      tint = Multiply(tint, b->currentTint());

    // The kinds are tried in turn; a graphic that is none of the three paints nothing.
    if (auto* img = dynamic_cast<Image*>(el.graphic)) {
      const ImU32 col = ToImColor(tint, el.alpha);
      const float radius = img->cornerRadius * scale;
      if (img->sprite) {
        const ImTextureID id = texture(*img->sprite);
        if (upright) dl->AddImageRounded(id, mn, mx, ImVec2(0, 0), ImVec2(1, 1), col, radius);
        else dl->AddImageQuad(id, tl, tr, br, bl, ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1), col);
      } else if (axisAligned) {
        // A plain fill looks the same upside down, so axis alignment is enough here, where a
        // sprite needs the upright test.
        dl->AddRectFilled(mn, mx, col, radius);
      } else {
        // The quad calls take no radius, so a turned image has square corners.
        dl->AddQuadFilled(tl, tr, br, bl, col);
      }
    } else if (auto* raw = dynamic_cast<RawImage*>(el.graphic)) {
      if (raw->texture)
        dl->AddImageQuad(texture(*raw->texture), tl, tr, br, bl, ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1),
                         ToImColor(tint, el.alpha));
    } else if (auto* text = dynamic_cast<Text*>(el.graphic)) {
      DrawText(dl, font, static_cast<float>(text->fontSize) * scale, mn, mx, text->text, text->alignment, text->wrap,
               ToImColor(tint, el.alpha), ToImColor(text->effectiveOutline(), el.alpha),
               std::max(1.0f, text->outlineWidth * scale));
    }
  }

  const float gs = GUI::EffectiveFontSize();
  for (const GUI::Command& cmd : GUI::commands()) {
    const ImVec2 mn(cmd.rect.x, cmd.rect.y), mx(cmd.rect.xMax(), cmd.rect.yMax());
    const ImU32 fg = ToImColor(cmd.content);
    // A command without a font size of its own falls back to the GUI's.
    const float cs = cmd.fontSize > 0 ? static_cast<float>(cmd.fontSize) : gs;
    switch (cmd.kind) {
      case GUI::Command::Kind::Label:
        DrawText(dl, font, cs, mn, mx, cmd.text, cmd.alignment, true, fg, IM_COL32(0, 0, 0, 160), 1.5f);
        break;
      case GUI::Command::Kind::Box:
        // Rounding follows the GUI font size: 20 gives a radius of 6.
        dl->AddRectFilled(mn, mx, ToImColor(cmd.background), gs * 0.3f);
        DrawText(dl, font, gs, mn, mx, cmd.text, TextAnchor::UpperCenter, true, fg, 0, 0);
        break;
      case GUI::Command::Kind::Button: {
        Color bg = cmd.background;
        // Darkens a pressed button to 60 percent and leaves its opacity alone.
        if (cmd.pressed) bg = {bg.r * 0.6f, bg.g * 0.6f, bg.b * 0.6f, bg.a};
        dl->AddRectFilled(mn, mx, ToImColor(bg), gs * 0.35f);
        // The border comes after the fill, with the same radius, so that it lies on the edge.
        dl->AddRect(mn, mx, IM_COL32(255, 255, 255, 90), gs * 0.35f, 0, 2.0f);
        DrawText(dl, font, cs, mn, mx, cmd.text, TextAnchor::MiddleCenter, true, fg, 0, 0);
        break;
      }
    }
  }
}

}  // namespace engine
