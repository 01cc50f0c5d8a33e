// A tiny UI scene: a headless engine with the UI event system, one overlay canvas on the
// default 720x1280 screen, and helpers to add elements and to touch the screen.
#pragma once

#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "support/test_world.h"

class UIScene : public TestWorld {
 protected:
  UIScene() {
    engine::Screen::SetResolution(720, 1280);
    engine.AddModule(events);
    engine::Object& c = engine.CreateObject("Canvas");
    canvas = &c.AddComponent<engine::Canvas>();
    c.AddComponent<engine::RectTransform>();
  }
  ~UIScene() override { engine::Screen::SetResolution(720, 1280); }

  /// An image centred at `center` (reference pixels from the canvas centre) of `size`.
  engine::Object& AddImage(const char* name, engine::Vector2 center, engine::Vector2 size,
                           engine::Object* parent = nullptr) {
    engine::Object& o = engine.CreateObject(name, &(parent ? *parent : canvas->gameObject()).transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchoredPosition = center;
    rt.sizeDelta = size;
    o.AddComponent<engine::Image>();
    return o;
  }

  // Fingers, one frame per call, in screen pixels from the bottom-left corner.
  void Down(engine::Vector2 p, int finger = 0) {
    engine::Input::TouchDown(finger, p);
    Step();
  }
  void Move(engine::Vector2 p, int finger = 0) {
    engine::Input::TouchMove(finger, p);
    Step();
  }
  void Up(engine::Vector2 p, int finger = 0) {
    engine::Input::TouchUp(finger, p);
    Step();
  }
  void Tap(engine::Vector2 p) {
    Down(p);
    Up(p);
  }

  engine::UIEventSystem events;
  engine::Canvas* canvas = nullptr;
};
