// Immediate-mode GUI for OnGUI: labels, boxes and buttons placed by a rectangle in screen pixels
// with a top-left origin. Calls are recorded each frame and drawn over the canvases; button
// clicks are decided from the frame's touches, headless as in a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace engine {

/// How one call draws its text; a font size of 0 and no colour use GUI's current ones.
struct GUIStyle {
  int fontSize = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool hasTextColor = false;
  Color textColor = Color::white();
};

class GUI {
 public:
  static void Label(const Rect& rect, std::string_view text);
  static void Box(const Rect& rect, std::string_view text = {});
  /// True on the frame a finger is lifted inside the rectangle after going down inside it.
  static bool Button(const Rect& rect, std::string_view text);
  static void Label(const Rect& rect, std::string_view text, const GUIStyle& style);
  /// The style's font size and colour; the caption stays centred.
  static bool Button(const Rect& rect, std::string_view text, const GUIStyle& style);

  /// Text size in pixels; 0 picks one readable on the current screen.
  static inline int fontSize = 0;
  static inline Color contentColor = Color::white();
  static inline Color backgroundColor{0.10f, 0.12f, 0.18f, 0.85f};

  // --- for the UI modules
  struct Command {
    enum class Kind { Label, Box, Button } kind;
    Rect rect;
    std::string text;
    bool pressed;
    Color content;
    Color background;
    int fontSize = 0;  // 0: the frame's size
    TextAnchor alignment = TextAnchor::UpperLeft;
  };
  /// Starts a frame: forgets last frame's calls and reads this frame's touches.
  static void BeginFrame();
  static const std::vector<Command>& commands();
  /// The font size used now, in pixels.
  static float EffectiveFontSize();
};

}  // namespace engine
