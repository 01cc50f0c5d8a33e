#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::EventTrigger;
using engine::EventTriggerType;
using engine::PointerEventData;
using engine::Vector2;

namespace {

/// A full-screen transparent drag pad that records what it receives, and a button over it.
class UIEvents : public UIScene {
 protected:
  UIEvents() {
    engine::Object& padObj = AddImage("Pad", {0, 0}, {0, 0});
    padObj.GetComponent<engine::RectTransform>()->Stretch();
    padObj.GetComponent<engine::Image>()->color = engine::Color::clear();
    pad = &padObj.AddComponent<EventTrigger>();
    for (auto [type, name] : {std::pair{EventTriggerType::PointerDown, "down"},
                              {EventTriggerType::BeginDrag, "begin"},
                              {EventTriggerType::Drag, "drag"},
                              {EventTriggerType::PointerUp, "up"},
                              {EventTriggerType::EndDrag, "end"},
                              {EventTriggerType::PointerEnter, "enter"}})
      pad->AddListener(type, [this, name = std::string(name)](PointerEventData& e) {
        events_.push_back(name);
        positions.push_back(e.position);
      });
    engine::Object& b = AddImage("Play", {0, -400}, {300, 120});  // centre at (360, 240) on screen
    button = &b.AddComponent<engine::Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  std::string Events() const {
    std::string s;
    for (const auto& e : events_) s += (s.empty() ? "" : " ") + e;
    return s;
  }

  EventTrigger* pad = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
  std::vector<std::string> events_;
  std::vector<Vector2> positions;
};

TEST_F(UIEvents, ATapOnTheButtonClicksItAndNeverReachesThePadBehind) {
  Tap({360, 240});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Events(), "");
}

TEST_F(UIEvents, EveryHandlerOnAnObjectHearsTheEventInOrderHoweverMany) {
  engine::Object& many = AddImage("Many", {0, 400}, {200, 100});  // centre at (360, 1040)
  std::vector<int> heard;
  for (int i = 0; i < 11; ++i)
    many.AddComponent<EventTrigger>().AddListener(EventTriggerType::PointerDown,
                                                  [&heard, i](PointerEventData&) { heard.push_back(i); });
  Down({360, 1040});
  EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(UIEvents, APressAndReleaseWithinOneFrameStillClick) {
  // As a quick click arrives from a window: both events before the frame that reads them.
  for (int finger : {0, 4}) {
    engine::Input::TouchDown(finger, {360, 240});
    engine::Input::TouchUp(finger, {360, 240});
    Step(2);
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Events(), "");
  engine::Input::TouchDown(0, {100, 800});  // on the pad: its press and release both arrive
  engine::Input::TouchUp(0, {100, 800});
  Step(2);
  EXPECT_EQ(Events(), "enter down up");
}

TEST_F(UIEvents, DraggingFromTheButtonDoesNotSteerThePad) {
  Down({360, 240});
  Move({360, 300});
  Move({400, 600});
  Up({400, 600});
  EXPECT_EQ(Events(), "enter");  // the finger passes over the pad but the press stays the button's
  EXPECT_EQ(clicks, 0);          // released away from the button
}

TEST_F(UIEvents, ADragOnThePadBeginsPastTheThresholdAndReportsPositions) {
  Down({100, 800});
  Move({105, 800});  // under the 10 px threshold: not a drag yet
  Move({130, 800});
  Move({130, 850});
  Up({130, 850});
  EXPECT_EQ(Events(), "enter down begin drag drag up end");
  ASSERT_EQ(positions.size(), 7u);
  EXPECT_EQ(positions[1], (Vector2{100, 800}));
  EXPECT_EQ(positions[2], (Vector2{130, 800}));  // the drag begins where the finger is then
  EXPECT_EQ(positions[4], (Vector2{130, 850}));
}

TEST_F(UIEvents, DragEventsCarryDeltaAndPressPosition) {
  Vector2 delta, press;
  int pointer = -1;
  pad->AddListener(EventTriggerType::Drag, [&](PointerEventData& e) {
    delta = e.delta;
    press = e.pressPosition;
    pointer = e.pointerId;
  });
  Down({200, 700}, 3);
  Move({230, 700}, 3);
  Move({230, 760}, 3);
  EXPECT_EQ(delta, (Vector2{0, 60}));
  EXPECT_EQ(press, (Vector2{200, 700}));
  EXPECT_EQ(pointer, 3);
}

TEST_F(UIEvents, TwoFingersAreTrackedApart) {
  Down({100, 900}, 1);
  engine::Input::TouchDown(2, {360, 240});  // the second finger taps the button
  Step();
  engine::Input::TouchMove(1, {150, 900});
  engine::Input::TouchUp(2, {360, 240});
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Events(), "enter down begin drag");
}

TEST_F(UIEvents, TheTopmostElementWinsAndLabelsLetTouchesThrough) {
  engine::Object& cover = AddImage("Cover", {0, -400}, {100, 100});  // a later sibling, drawn over the button
  engine::Object& label = AddImage("Caption", {0, -400}, {300, 120});
  label.AddComponent<engine::Text>();                          // the image makes it a target...
  label.GetComponent<engine::Image>()->raycastTarget = false;  // ...unless told otherwise
  Step();
  EXPECT_EQ(engine::UILayout::Raycast({360, 240}), &cover);
  EXPECT_EQ(engine::UILayout::Raycast({460, 240}), &button->gameObject());
  EXPECT_EQ(engine::UILayout::Raycast({360, 1000}), &pad->gameObject());
  Tap({360, 240});
  EXPECT_EQ(clicks, 0);  // the cover took it and has no handler; nothing bubbles sideways
  cover.SetActive(false);
  Step();
  Tap({360, 240});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIEvents, ANewPressGoesToTheHandlerAboveTheElementHit) {
  engine::Object& icon = AddImage("Icon", {0, 0}, {40, 40}, &button->gameObject());
  (void)icon;
  Tap({360, 240});  // the icon has no handler: its parent button takes the tap
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIEvents, HiddenPanelsAndNonInteractableGroupsDoNotClick) {
  auto& group = button->gameObject().AddComponent<engine::CanvasGroup>();
  group.interactable = false;
  Tap({360, 240});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Events(), "");  // still blocks: the pad behind gets nothing
  group.interactable = true;
  group.blocksRaycasts = false;
  Tap({360, 240});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Events(), "enter down up");  // touches pass through to the pad
  group.blocksRaycasts = true;
  button->gameObject().SetActive(false);
  Tap({360, 240});
  EXPECT_EQ(clicks, 0);
}

TEST_F(UIEvents, CanvasGroupAlphaMultipliesDownTheTree) {
  engine::Object& panel = AddImage("Panel", {0, 0}, {400, 400});
  panel.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
  engine::Object& inner = AddImage("Inner", {0, 0}, {100, 100}, &panel);
  inner.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
  engine::Object& leaf = AddImage("Leaf", {0, 0}, {10, 10}, &inner);
  Step();
  float panelAlpha = -1, leafAlpha = -1;
  for (const engine::UIElement& e : engine::UILayout::elements()) {
    if (e.object == &panel) panelAlpha = e.alpha;
    if (e.object == &leaf) leafAlpha = e.alpha;
  }
  EXPECT_FLOAT_EQ(panelAlpha, 0.5f);
  EXPECT_FLOAT_EQ(leafAlpha, 0.25f);
  inner.GetComponent<engine::CanvasGroup>()->ignoreParentGroups = true;
  Step();
  for (const engine::UIElement& e : engine::UILayout::elements()) {
    if (e.object == &leaf) {
      EXPECT_FLOAT_EQ(e.alpha, 0.5f);
    }
  }
}

}  // namespace
