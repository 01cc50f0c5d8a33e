// The Return key presses the default button that is shown, and only one a tap could reach:
// a panel drawn over it keeps the key off it, and a default button of that panel takes it.
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class DefaultButton : public UIScene {
 protected:
  engine::Button& AddButton(const char* name, engine::Object& parent, int& clicks) {
    engine::Object& o = AddImage(name, {0, 0}, {300, 100}, &parent);
    auto& b = o.AddComponent<engine::Button>();
    b.isDefault = true;
    b.onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }
  engine::Object& Cover(int sortingOrder) {
    engine::Object& c = engine.CreateObject("Cover Canvas");
    c.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
    c.AddComponent<engine::RectTransform>();
    engine::Object& plate = engine.CreateObject("Cover", &c.transform());
    plate.AddComponent<engine::RectTransform>().Stretch();
    plate.AddComponent<engine::Image>();
    return plate;
  }
  void Return() {
    engine::Input::PressKey(engine::KeyCode::Return);
    Step();
    engine::Input::ReleaseKey(engine::KeyCode::Return);
    Step();
  }
};

TEST_F(DefaultButton, ReturnPressesOnlyADefaultButtonThatIsNotCovered) {
  int under = 0, over = 0;
  AddButton("Under", canvas->gameObject(), under);
  Step();
  Return();
  EXPECT_EQ(under, 1) << "shown and uncovered";

  engine::Object& cover = Cover(5);
  Step();
  Return();
  EXPECT_EQ(under, 1) << "a panel over it keeps Return off it";

  engine::Button& top = AddButton("Over", cover, over);
  Step();
  Return();
  EXPECT_EQ(over, 1) << "the covering panel's default button takes Return";
  EXPECT_EQ(under, 1);

  cover.transform().parent()->gameObject().SetActive(false);
  Step();
  Return();
  EXPECT_EQ(under, 2) << "uncovered again once the panel goes";
  EXPECT_EQ(over, 1);
  (void)top;
}

}  // namespace
