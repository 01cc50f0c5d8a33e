// Draws into a real window when a display is there (Xvfb in CI), and skips otherwise.
#include <cstdlib>
#include <filesystem>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/render/light.h"
#include "engine/render/render_module.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_module.h"
#include "engine/ui/ui_event_system.h"
#include "tests/engine/render/render_fixture.h"

// SDL's video start-up connects to the session bus, and libdbus keeps one buffer until the
// process ends; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class RenderWindow : public RenderScene {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !engine::Window::CanOpen()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(window.Open({.width = 360, .height = 640, .title = "test", .visible = true, .vsync = false}));
    engine.AddModule(render);
    engine.AddModule(events);
    engine.AddModule(ui);
    engine::AnimationInstancingManager::UseInstancing(true);
  }
  void TearDown() override { engine::AnimationInstancingManager::UseInstancing(false); }
  struct Rgb {
    int r, g, b;
  };
  static Rgb At(const engine::Texture& t, int x, int y) {
    const auto* p = &t.pixels()[(static_cast<std::size_t>(y) * t.width() + x) * 4];
    return {p[0], p[1], p[2]};
  }

  engine::Window window;
  engine::RenderModule render{&window};
  engine::UIEventSystem events;
  engine::UIDrawModule ui{&window};
};

TEST_F(RenderWindow, AFrameOfBuildingsPeopleAndALabelReachesTheScreenshot) {
  EXPECT_EQ(engine::Screen::width(), 360);
  camera->backgroundColor = {0, 0, 1, 1};
  AddBox({-4, 5, 0}, std::make_shared<engine::Material>("Red", engine::Color{1, 0, 0}));
  for (int i = 0; i < 30; ++i)
    AddFigure({static_cast<float>(i % 6) + 2, 0, static_cast<float>(i / 6)},
              std::make_shared<engine::Material>("Green", engine::Color{0, 1, 0}));
  engine::Object& c = engine.CreateObject("Canvas");
  c.AddComponent<engine::Canvas>();
  c.AddComponent<engine::RectTransform>();
  engine::Object& panel = engine.CreateObject("Panel", &c.transform());
  auto& rt = panel.AddComponent<engine::RectTransform>();
  rt.SetAnchors({0, 1}, {1, 1});
  rt.pivot = {0.5f, 1};
  rt.sizeDelta = {0, 200};
  panel.AddComponent<engine::Image>().color = {1, 1, 1, 1};  // a white bar over the top

  Step(2);
  const std::string shot = testing::TempDir() + "/render_window_test.png";
  ASSERT_TRUE(window.SaveScreenshot(shot));
  window.Present();
  EXPECT_EQ(render.drawCalls(), 2);  // one box, thirty people: two calls
  EXPECT_GT(ui.drawCalls(), 0);

  const auto png = engine::Texture::LoadFromFile(shot);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(png->width(), 360);
  ASSERT_EQ(png->height(), 640);
  const Rgb top = At(*png, 180, 20);  // PNG rows run top to bottom: the white bar
  EXPECT_GT(top.r, 240);
  EXPECT_GT(top.b, 240);
  const engine::Vector3 box = camera->WorldToScreenPoint({-4, 5, 0});
  const Rgb wall = At(*png, static_cast<int>(box.x), 640 - static_cast<int>(box.y));
  EXPECT_GT(wall.r, 2 * wall.g);  // a lit red wall, darker or lighter but red
  int green = 0;
  for (int y = 0; y < 640; y += 2)
    for (int x = 0; x < 360; x += 2) {
      const Rgb p = At(*png, x, y);
      if (p.g > 2 * p.r && p.g > 2 * p.b) ++green;
    }
  EXPECT_GT(green, 50);  // the people are drawn in their group's colour
  std::filesystem::remove(shot);
}

}  // namespace
