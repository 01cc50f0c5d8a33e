// Draws into a real window when a display is there (Xvfb in CI), and skips otherwise.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/render/light.h"
#include "engine/render/render_module.h"
#include "engine/render/texture.h"
#include "engine/platform/window.h"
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

// The layers of the ground, the windows of a facade and a figure's see-through shadow, each as
// it must come out of the pixels: drawn in the order that spares hidden pixels, and blended only
// where something is see-through.
TEST_F(RenderWindow, StreetsWindowsAndShadowsShowAsPainted) {
  camera->backgroundColor = {0, 0, 0, 1};
  engine::Object& g = engine.CreateObject("Ground");
  auto& ground = g.AddComponent<engine::MeshRenderer>();
  ground.mesh = engine::MeshKind::Ground;
  ground.size = {100, 1, 100};
  ground.ground.blockSpacing = 25;
  ground.ground.streetWidth = 8;
  ground.ground.asphalt = {0.1f, 0.1f, 0.9f};
  ground.ground.kerb = {0.9f, 0.1f, 0.1f};
  ground.ground.lanePaint = {0.1f, 0.9f, 0.1f};
  ground.SetSharedMaterial(std::make_shared<engine::Material>("Pavement", engine::Color{0.8f, 0.8f, 0.8f}));
  // A wall of windows facing the camera, all panes unlit and pure green.
  engine::MeshRenderer& wall = AddBox({-12, 0, 8}, std::make_shared<engine::Material>("Red", engine::Color{1, 0, 0}));
  wall.size = {10, 12, 4};
  wall.center = {0, 6, 0};
  render.facade.floorHeight = 3;
  render.facade.bayWidth = 2.5f;
  render.facade.pane = {0, 1, 0};
  render.facade.paneCover = 1;
  render.facade.litShare = 0;
  // A giant, so that its shadow ring spans many pixels.
  AddFigure({9, 0, 10}, std::make_shared<engine::Material>("Grey", engine::Color{0.5f, 0.5f, 0.5f}))
      .transform()
      .SetLocalScale({4, 4, 4});

  Step(2);
  const std::string shot = testing::TempDir() + "/render_layers_test.png";
  ASSERT_TRUE(window.SaveScreenshot(shot));
  window.Present();
  const auto png = engine::Texture::LoadFromFile(shot);
  ASSERT_NE(png, nullptr);
  auto pixel = [&](engine::Vector3 world) {
    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    return At(*png, static_cast<int>(p.x), 640 - static_cast<int>(p.y));
  };

  const Rgb asphalt = pixel({2, 0, 10});  // the street along x = 0, off its centre line
  EXPECT_GT(asphalt.b, 2 * asphalt.r) << asphalt.r << " " << asphalt.g << " " << asphalt.b;
  const Rgb kerb = pixel({4.3f, 0, 10});
  EXPECT_GT(kerb.r, 2 * kerb.b) << kerb.r << " " << kerb.g << " " << kerb.b;
  const Rgb lane = pixel({0, 0, 9.5f});  // on a dash of the centre line
  EXPECT_GT(lane.g, 2 * lane.r) << lane.r << " " << lane.g << " " << lane.b;
  const Rgb block = pixel({8, 0, 16});
  EXPECT_GT(std::min({block.r, block.g, block.b}), 150) << block.r << " " << block.g << " " << block.b;

  int red = 0, green = 0;
  for (float x = -16.5f; x <= -7.5f; x += 0.25f)
    for (float y = 0.5f; y <= 11.5f; y += 0.25f) {
      const Rgb p = pixel({x, y, 6});
      red += p.r > 2 * p.g;
      green += p.g > 2 * p.r;
    }
  EXPECT_GT(green, 50) << "the wall shows its windows";
  EXPECT_GT(red, 50) << "and its own colour between them";

  // The shadow ring just in front of the feet darkens the ground without blotting it out.
  const Rgb shade = pixel({9, 0.12f, 8.6f});
  const Rgb open = pixel({13, 0, 8.6f});
  EXPECT_LT(shade.r, open.r * 0.85) << shade.r << " / " << open.r;
  EXPECT_GT(shade.r, open.r * 0.5) << shade.r << " / " << open.r;
  std::filesystem::remove(shot);
}

}  // namespace
