/*
 * Checks immediate-mode GUI drawn from a component's OnGUI: simulated touches go in, and the click
 * count and recorded draw commands come out.
 */
#include "engine/ui/gui.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class Menu : public engine::Component {
 public:
  int clicks = 0;

 protected:
  void OnGUI() override {
    engine::GUI::Label({20, 20, 300, 40}, "Ads test");
    if (engine::GUI::Button({20, 100, 300, 80}, "Show")) ++clicks;  // top-left origin
  }
};

using UIGui = UIScene;

TEST_F(UIGui, AButtonClicksWhenPressedAndReleasedInside) {
  Menu& menu = engine.CreateObject("Console").AddComponent<Menu>();
  Step();
  // GUI rectangles count y from the top and touches from the bottom. The button covers y 100 to
  // 180, so its middle, 140, is touched at 1280 - 140 = 1140.
  const engine::Vector2 inside{100, 1280 - 140};  // y from the bottom
  Tap(inside);
  EXPECT_EQ(menu.clicks, 1);
  Down(inside);
  Up({600, 200});  // slid off before lifting
  EXPECT_EQ(menu.clicks, 1);
  Tap({100, 1280 - 60});  // on the label
  EXPECT_EQ(menu.clicks, 1);
  // Commands follow the order of the calls in OnGUI and hold one frame's worth: the label, then
  // the button.
  ASSERT_EQ(engine::GUI::commands().size(), 2u);
  EXPECT_EQ(engine::GUI::commands()[1].text, "Show");
}

TEST_F(UIGui, APressAndReleaseWithinOneFrameClicks) {
  Menu& menu = engine.CreateObject("Console").AddComponent<Menu>();
  Step();
  engine::Input::TouchDown(0, {100, 1280 - 140});
  engine::Input::TouchUp(0, {100, 1280 - 140});
  Step(2);
  EXPECT_EQ(menu.clicks, 1);
}

}  // namespace
