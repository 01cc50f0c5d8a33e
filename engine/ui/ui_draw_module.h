// Draws the canvases and the immediate-mode GUI into the window with Dear ImGui's draw lists,
// after the 3D scene. Layout and hit-testing live in UILayout and UIEventSystem and run headless;
// this module only paints, and does nothing without a window.
#pragma once

#include <memory>

#include "engine/core/engine.h"

namespace engine {

class Window;

class UIDrawModule : public EngineModule {
 public:
  /// Draws into `window`, else into Window::Current() when there is one.
  explicit UIDrawModule(Window* window = nullptr);
  ~UIDrawModule() override;

  void OnBeginGUI() override;
  void OnEndGUI() override;
  /// Draw calls the UI made in the last frame.
  int drawCalls() const { return drawCalls_; }

  /// The bold TrueType font the labels use (DejaVu Sans Bold from fonts-dejavu-core).
  static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

 private:
  struct Impl;
  Window* target() const;
  Window* window_;
  std::unique_ptr<Impl> impl_;
  bool failed_ = false;
  bool frameOpen_ = false;
  int drawCalls_ = 0;
};

}  // namespace engine
