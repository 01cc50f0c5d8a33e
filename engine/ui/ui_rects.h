// The rectangles of what the UI shows, as laid out: collected from the layout, written beside a
// screenshot, read back by a checker, and checked so that no two UI elements meet and all lie
// inside the window. An element belongs to a widget: the outermost element under its canvas
// with its own place (not stretched over its parent); stretched backgrounds are left out.
// Elements of two widgets must not touch; inside a widget they nest or keep apart.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/rect.h"

namespace engine {

class Text;

struct UIRect {
  std::string canvas;  // the canvas object's name
  std::string widget;  // the widget's path from its canvas, "/"-separated
  std::string name;    // the element's path from its widget, "/"-separated
  Rect rect;           // screen pixels, top-left origin; a label's is the box its letters fill
  float textSize = 0;  // a label's letter size in screen pixels; 0 for anything else
};

struct UIRects {
  int width = 0, height = 0;  // the window
  std::vector<UIRect> rects;
};

/// Every visible element of the last UILayout::Update.
UIRects CollectUIRects();
/// The box a label's letters take inside its rectangle (screen pixels, top-left origin), by
/// an estimate of the bold font's advances that errs on the wide side.
Rect TextInkBox(const Text& text, const Rect& box, float scale);

/// One line per element, its letter size last; false (with a log line) when the file cannot be written.
bool SaveUIRects(const std::string& path, const UIRects& rects);
/// False (with a log line) when the file is missing or damaged; a line without a letter size
/// reads as 0.
bool LoadUIRects(const std::string& path, UIRects& out);

/// What is wrong with the elements of `canvas`: one line per element outside the window, per
/// pair of widgets that meet, per pair of elements of one widget that overlap without nesting.
std::vector<std::string> UIRectFaults(const UIRects& rects, const std::string& canvas);
/// One line per element of `covering` that meets an element of `covered`.
std::vector<std::string> UIRectCovers(const UIRects& rects, const std::string& covering, const std::string& covered);
/// One line per label of `canvas` whose letters are smaller than `least` screen pixels.
std::vector<std::string> UIRectSmallText(const UIRects& rects, const std::string& canvas, float least);

}  // namespace engine
