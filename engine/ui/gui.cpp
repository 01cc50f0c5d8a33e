/*
 * Turns touches into button clicks and records GUI calls as commands to be painted later.
 * BeginFrame must run before the frame's calls: it empties the command list and updates the held
 * and lifted fingers that Button then tests. All of this lives in one static State, and held
 * fingers are the only part carried over from one frame to the next.
 */
#include "engine/ui/gui.h"

#include "engine/input/input.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

struct Press {
  int id;
  Vector2 at;  // top-left origin
};
struct Release {
  Vector2 from, to;
};

struct State {
  std::vector<GUI::Command> commands;
  std::vector<Press> down;        // fingers held, with where they went down
  std::vector<Release> released;  // lifted this frame
};

State& S() {
  static State s;
  return s;
}

// Touches count y from the bottom and GUI rectangles from the top: on a screen 1280 high, y = 1000
// becomes 280.
Vector2 TopLeft(Vector2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

}  // namespace

void GUI::BeginFrame() {
  State& s = S();
  s.commands.clear();
  s.released.clear();
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    const Vector2 p = TopLeft(t.position);
    if (t.phase == TouchPhase::Began) {
      // Drops any press left under the same id, so a finger is held at most once.
      std::erase_if(s.down, [&](const Press& d) { return d.id == t.fingerId; });
      s.down.push_back({t.fingerId, p});
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      // A cancelled touch is forgotten without a release, so it cannot click.
      for (const Press& d : s.down)
        if (d.id == t.fingerId && t.phase == TouchPhase::Ended) s.released.push_back({d.at, p});
      std::erase_if(s.down, [&](const Press& d) { return d.id == t.fingerId; });
    }
  }
}

const std::vector<GUI::Command>& GUI::commands() { return S().commands; }

float GUI::EffectiveFontSize() {
  if (fontSize > 0) return static_cast<float>(fontSize);
  // A height of 1280 gives 30 pixels, 2560 gives 60.
  return 30.0f * static_cast<float>(Screen::height()) / 1280.0f;
}

void GUI::Label(const Rect& r, std::string_view text) {
  S().commands.push_back({Command::Kind::Label, r, std::string(text), false, contentColor, backgroundColor});
}

void GUI::Box(const Rect& r, std::string_view text) {
  S().commands.push_back({Command::Kind::Box, r, std::string(text), false, contentColor, backgroundColor});
}

void GUI::Label(const Rect& r, std::string_view text, const GUIStyle& style) {
  S().commands.push_back({Command::Kind::Label, r, std::string(text), false,
                          style.hasTextColor ? style.textColor : contentColor, backgroundColor, style.fontSize,
                          style.alignment});
}

bool GUI::Button(const Rect& r, std::string_view text, const GUIStyle& style) {
  const bool clicked = Button(r, text);
  // The plain overload has just appended this button's command, so the last one is the one to
  // restyle.
  Command& c = S().commands.back();
  c.fontSize = style.fontSize;
  if (style.hasTextColor) c.content = style.textColor;
  return clicked;
}

bool GUI::Button(const Rect& r, std::string_view text) {
  State& s = S();
  bool pressed = false;
  // Tests where the finger went down, not where it is now, so the button stays pressed while the
  // finger slides off.
  for (const Press& d : s.down)
    if (r.Contains(d.at)) pressed = true;
  bool clicked = false;
  for (const Release& rel : s.released)
    if (r.Contains(rel.from) && r.Contains(rel.to)) clicked = true;
  s.commands.push_back({Command::Kind::Button, r, std::string(text), pressed, contentColor, backgroundColor});
  return clicked;
}

}  // namespace engine
