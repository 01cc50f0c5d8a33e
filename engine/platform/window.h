// The game window: a portrait SDL window with an OpenGL ES 3 context (GL 3.3 core when ES is
// not offered). It feeds engine::Input from its events (the mouse acts as finger 0), sets the
// Screen size, and shows each finished frame. A headless run simply never opens one.
//
//   Window window;
//   if (window.Open({.width = 720, .height = 1280})) {
//     while (window.PollEvents()) { engine.Frame(dt); window.Present(); }
//   }
#pragma once

#include <string>

namespace engine {

struct WindowDef {
  int width = 720;
  int height = 1280;
  std::string title = "Throng";
  /// A hidden window still draws and takes screenshots (for tests under a virtual display).
  bool visible = true;
  bool vsync = true;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and its GL context; false with a log line when there is no display.
  bool Open(const WindowDef& def = {});
  void Close();
  bool isOpen() const { return window_ != nullptr; }
  /// True for an OpenGL ES context, false for desktop GL core.
  bool isGles() const { return gles_; }
  /// Drawable size in pixels.
  int width() const { return width_; }
  int height() const { return height_; }

  /// Moves this frame's SDL events into Input and the Screen size. False once the user closed
  /// the window.
  bool PollEvents();
  /// Shows the frame drawn since the last Present (and writes a requested screenshot first).
  void Present();
  /// Writes what has been drawn this frame as a PNG; call after the engine frame and before
  /// Present. False with a log line on failure.
  bool SaveScreenshot(const std::string& path) const;
  /// The next Present writes its frame to `path` first.
  void RequestScreenshot(std::string path) { pendingShot_ = std::move(path); }

  /// The open window of this process, or null (the renderer and the UI draw into it).
  static Window* Current();
  /// Whether a window with a GL context can be opened here (for scripts choosing headless).
  static bool CanOpen();

 private:
  bool CreateWithContext(const WindowDef& def, bool gles);
  void MapFinger(long long sdlFinger, int& id, bool release);

  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  bool gles_ = false;
  bool quit_ = false;
  int width_ = 0, height_ = 0;
  int windowW_ = 0, windowH_ = 0;
  bool mouseDown_ = false;
  long long fingers_[10] = {};
  bool fingerUsed_[10] = {};
  std::string pendingShot_;
};

}  // namespace engine
