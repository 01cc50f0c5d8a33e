/*
 * Gathers screen rectangles from the last layout, stores them as tab-separated lines, reads them
 * back and tests them for collisions. CollectUIRects names each element by canvas, widget and
 * path, and the checks rely on those names to tell a clash between widgets from nesting inside
 * one. SaveUIRects and LoadUIRects must agree on the order of fields. The checks need only a
 * UIRects value, so they work on a loaded file without a live UI.
 */
#include "engine/ui/ui_rects.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

// A screen's rectangles take a few kB; anything far larger is not such a file.
constexpr std::size_t kMostUIRectsBytes = 16u << 20;

constexpr float kSlack = 0.5f;  // pixels of rounding that never count as meeting

// Anchors that differ on either axis count as stretched.
bool Stretched(const RectTransform& rt) { return rt.anchorMin != rt.anchorMax; }

/// Advance of a character in ems, a little wider than the bold face's own.
float Advance(unsigned char c) {
  // Widths are fractions of the font size, so at size 20 a space takes 7.2 pixels.
  if (c == ' ') return 0.36f;
  if (c >= 'A' && c <= 'Z') return c == 'I' ? 0.42f : (c == 'M' || c == 'W') ? 1.02f : 0.80f;
  if (c >= 'a' && c <= 'z') return (c == 'i' || c == 'l' || c == 'j') ? 0.36f : (c == 'm' || c == 'w') ? 1.0f : 0.68f;
  if (c >= '0' && c <= '9') return 0.72f;
  // A two-byte character thus counts as 0.80 em and a three-byte one as 1.20.
  if (c >= 0x80) return 0.40f;  // a byte of a longer character: several of them make one glyph
  return 0.50f;
}

// True only when the overlap exceeds the slack on both axes. If a ends at x 100, a b starting at
// 99.6 does not meet it, but one starting at 99 can.
bool Meet(const Rect& a, const Rect& b) {
  return a.x + kSlack < b.xMax() && b.x + kSlack < a.xMax() && a.y + kSlack < b.yMax() && b.y + kSlack < a.yMax();
}
// Here the slack works in the inner box's favour: it may stick out by half a pixel on each side.
bool Holds(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
         inner.yMax() <= outer.yMax() + kSlack;
}

/// The names from below `top` down to `from`, each after a "/".
std::string Path(const Transform& from, const Object* top) {
  // The walk goes from child to parent, so names are collected first and written in reverse. When
  // `from` is `top` itself the result is empty.
  std::vector<const std::string*> names;
  for (const Transform* t = &from; t && &t->gameObject() != top; t = t->parent())
    names.push_back(&t->gameObject().name);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    out.push_back('/');
    out.append(**it);
  }
  return out;
}

// The name already begins with "/", so widget "Panel" and name "/Title" read as "Panel/Title
// [10,20 100x30]", rounded to whole pixels.
std::string Describe(const UIRect& r) {
  std::ostringstream s;
  s << r.widget << r.name << " [" << std::lround(r.rect.x) << "," << std::lround(r.rect.y) << " "
    << std::lround(r.rect.width) << "x" << std::lround(r.rect.height) << "]";
  return s.str();
}

}  // namespace

// Measures by estimate, so it needs no font. The result can extend beyond `box` when the text does
// not fit.
Rect TextInkBox(const Text& text, const Rect& box, float scale) {
  const float size = static_cast<float>(text.fontSize) * scale;
  float width = 0;
  int lines = 1;
  float line = 0;
  // The unsigned type matters: bytes from 0x80 up would be negative in a signed char and miss
  // their case in Advance.
  for (unsigned char c : text.text) {
    if (c == '\n') {
      width = std::max(width, line);
      line = 0;
      ++lines;
      continue;
    }
    line += Advance(c) * size;
  }
  width = std::max(width, line);
  // Estimates wrapping from the widest line alone: 250 pixels in a box of 100 rounds up to 3 rows,
  // adding 2 lines. The test against the letter size mirrors the one in DrawText.
  if (text.wrap && box.width > size && width > box.width) {
    lines += static_cast<int>(std::ceil(width / box.width)) - 1;
    width = box.width;
  }
  const float height = size * 1.15f * static_cast<float>(lines);
  // Splits the anchor as DrawText does, so the estimate sits where the text is painted.
  const int col = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  const float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - width) * 0.5f : box.xMax() - width;
  const float y = row == 0 ? box.y : row == 1 ? box.y + (box.height - height) * 0.5f : box.yMax() - height;
  return {x, y, width, height};
}

UIRects CollectUIRects() {
  UIRects out;
  out.width = Screen::width();
  out.height = Screen::height();
  const float h = static_cast<float>(out.height);
  for (const UIElement& el : UILayout::elements()) {
    // Stretched elements are left out themselves, but their unstretched children are still
    // collected.
    if (!el.rect || el.alpha <= 0.001f || Stretched(*el.rect)) continue;
    // Up to the canvas: the outermost placed element is the widget.
    const Object* widget = nullptr;
    const Object* canvas = nullptr;
    // Each unstretched ancestor replaces the one before, so the last one kept is the outermost.
    // The canvas test comes first, so the canvas's own rectangle never becomes a widget.
    for (const Transform* t = &el.object->transform(); t; t = t->parent()) {
      const Object& o = t->gameObject();
      if (o.GetComponent<Canvas>()) {
        canvas = &o;
        break;
      }
      const RectTransform* rt = o.GetComponent<RectTransform>();
      if (rt && !Stretched(*rt)) widget = &o;
    }
    // Drops the canvas root itself, which has no widget, and anything not under a canvas.
    if (!canvas || !widget) continue;
    std::string path = Path(el.object->transform(), widget);
    // The widget's own element has no path below itself, so it is named "/".
    if (path.empty()) path.push_back('/');

    Vector3 c[4];
    el.rect->GetWorldCorners(c);
    // Takes the bounds of all four corners, so a turned element claims its full upright box.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    // Flips to a top-left origin: in a window 1080 high, corners from y 100 to 150 give y 930 and
    // height 50.
    Rect r{x0, h - y1, x1 - x0, y1 - y0};
    float textSize = 0;
    if (const auto* text = dynamic_cast<const Text*>(el.graphic)) {
      // A label that shows no letters takes no room, unlike an invisible plate.
      if (text->text.empty() || text->color.a <= 0.001f) continue;
      const float scale = el.object->transform().lossyScale().x;
      r = TextInkBox(*text, r, scale);
      textSize = static_cast<float>(text->fontSize) * scale;
    }
    // An invisible plate (a tap area) or a plain container claims its room like any element.
    std::string widgetPath = Path(widget->transform(), canvas);
    // Dropping the leading "/" is valid because the widget lies below the canvas, so its path has
    // at least one name.
    out.rects.push_back({canvas->name, widgetPath.substr(1), path, r, textSize});
  }
  return out;
}

// The text is built whole before the file is touched. The window size comes first, because
// LoadUIRects refuses a file without it.
bool SaveUIRects(const std::string& path, const UIRects& rects) {
  std::ostringstream f;
  f << "window\t" << rects.width << "\t" << rects.height << "\n";
  for (const UIRect& r : rects.rects)
    f << r.canvas << "\t" << r.widget << "\t" << r.name << "\t" << r.rect.x << "\t" << r.rect.y << "\t" << r.rect.width
      << "\t" << r.rect.height << "\t" << r.textSize << "\n";
  const FileWriteResult written = WriteFileAtomically(path, f.str());
  if (!written.ok) {
    Log::Warning("UI rectangles " + path + " " + written.reason);
    return false;
  }
  return true;
}

bool LoadUIRects(const std::string& path, UIRects& out) {
  // Clears old contents first. After a failure `out` may still hold the lines read before the
  // damaged one, so use it only when the result is true.
  out = {};
  std::string text;
  const FileReadResult read = ReadSmallFile(path, kMostUIRectsBytes, text);
  std::istringstream f(text);
  std::string line;
  // An empty file fails here too, as it has no first line.
  if (!read.ok() || !std::getline(f, line)) {
    Log::Warning("UI rectangles " + path + " could not be read" + (read.ok() ? "" : ": it " + read.reason));
    return false;
  }
  std::istringstream head(line);
  std::string word;
  if (!(head >> word >> out.width >> out.height) || word != "window" || out.width <= 0 || out.height <= 0) {
    Log::Warning("UI rectangles " + path + ": the first line is not 'window W H'");
    return false;
  }
  int number = 1;
  while (std::getline(f, line)) {
    ++number;
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) fields.push_back(field);
    UIRect r;
    // Seven fields is a line without the letter size, which then keeps its default of 0.
    bool ok = fields.size() == 7 || fields.size() == 8;
    if (ok) {
      r.canvas = fields[0];
      r.widget = fields[1];
      r.name = fields[2];
      try {
        // std::stof throws on text that is no number or is out of range; either marks the line as
        // damaged.
        r.rect = {std::stof(fields[3]), std::stof(fields[4]), std::stof(fields[5]), std::stof(fields[6])};
        if (fields.size() == 8) r.textSize = std::stof(fields[7]);
      } catch (const std::exception&) {
        ok = false;
      }
    }
    if (!ok) {
      Log::Warning("UI rectangles " + path + ": line " + std::to_string(number) + " is damaged");
      return false;
    }
    out.rects.push_back(std::move(r));
  }
  return true;
}

// An empty result means nothing was found, which is also what a canvas name with no elements
// gives.
std::vector<std::string> UIRectFaults(const UIRects& rects, const std::string& canvas) {
  std::vector<const UIRect*> mine;
  for (const UIRect& r : rects.rects)
    if (r.canvas == canvas) mine.push_back(&r);
  std::vector<std::string> faults;
  const Rect window{0, 0, static_cast<float>(rects.width), static_cast<float>(rects.height)};
  for (const UIRect* r : mine)
    if (!Holds(window, r->rect)) faults.push_back(Describe(*r) + " leaves the window");
  for (std::size_t i = 0; i < mine.size(); ++i) {
    // Starting after i reports each pair once and never compares an element with itself.
    for (std::size_t j = i + 1; j < mine.size(); ++j) {
      const UIRect& a = *mine[i];
      const UIRect& b = *mine[j];
      if (!Meet(a.rect, b.rect)) continue;
      // Between widgets any meeting counts, even full containment. Inside one widget a label
      // wholly on its plate is fine, and only a partial overlap is reported.
      if (a.widget != b.widget) faults.push_back(Describe(a) + " meets " + Describe(b));
      else if (!Holds(a.rect, b.rect) && !Holds(b.rect, a.rect))
        faults.push_back(Describe(a) + " overlaps " + Describe(b));
    }
  }
  return faults;
}

// Direction matters only for the wording: the element of `covering` is named first in each line.
std::vector<std::string> UIRectCovers(const UIRects& rects, const std::string& covering, const std::string& covered) {
  std::vector<std::string> faults;
  for (const UIRect& a : rects.rects) {
    if (a.canvas != covering) continue;
    for (const UIRect& b : rects.rects)
      if (b.canvas == covered && Meet(a.rect, b.rect)) faults.push_back(Describe(a) + " covers " + Describe(b));
  }
  return faults;
}

std::vector<std::string> UIRectSmallText(const UIRects& rects, const std::string& canvas, float least) {
  std::vector<std::string> faults;
  for (const UIRect& r : rects.rects) {
    // Zero marks an element that is not a label. Letters of exactly `least` pixels pass.
    if (r.canvas != canvas || r.textSize <= 0 || r.textSize >= least) continue;
    std::ostringstream line;
    line << Describe(r) << " has letters of " << r.textSize << " px";
    faults.push_back(line.str());
  }
  return faults;
}

}  // namespace engine
