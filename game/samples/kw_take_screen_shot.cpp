/*
 * Turns a request into a call on the current window once a file name and an open window are
 * confirmed.
 */
#include "game/samples/kw_take_screen_shot.h"

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"

void Kw_TakeScreenShot::Start() {
  // Taken once, as in "1920x1080"; a later resize does not change it.
  resolution = std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height());
}

bool Kw_TakeScreenShot::screenshot() {
  if (fileName.empty()) {
    engine::Log::Warning("Kw_TakeScreenShot: no file name, no picture taken");
    return false;
  }
  engine::Window* window = engine::Window::Current();
  if (!window || !window->isOpen()) {
    engine::Log::Warning("Kw_TakeScreenShot: no window to take '" + fileName + "' from");
    return false;
  }
  window->RequestScreenshot(fileName);
  return true;
}
