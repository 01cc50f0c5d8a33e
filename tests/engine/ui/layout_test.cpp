/*
 * Checks where the UI layout puts rectangles on screen and which elements it lists. Each test
 * builds elements under the fixture's canvas, changes their anchors, transforms or components,
 * then runs at least one frame before reading results, since the layout is worked out during a
 * step. Positions are read back as world corners, which for this overlay canvas are screen pixels
 * from the bottom left. Expected numbers start from the 720x1280 screen, whose centre is (360,
 * 640).
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

using UILayoutTest = UIScene;

// Averages two opposite corners, bottom-left and top-right, which gives the middle even when the
// rectangle is rotated.
Vector2 Centre(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

TEST_F(UILayoutTest, AnchorsAndPivotPlaceTheRectangleInScreenPixels) {
  // With anchor and pivot both at the top right, the offset is taken from (720, 1280): the pivot
  // lands on (700, 1250), and the 200x100 size extends left and down from there to (500, 1150).
  engine::Object& o = AddImage("Corner", {-20, -30}, {200, 100});
  auto& rt = *o.GetComponent<RectTransform>();
  rt.SetAnchors({1, 1}, {1, 1});  // top-right corner
  rt.pivot = {1, 1};
  Step();
  Vector3 c[4];
  rt.GetWorldCorners(c);
  EXPECT_NEAR(c[2].x, 700.0f, 1e-3f);  // top-right corner, 20 px in
  EXPECT_NEAR(c[2].y, 1250.0f, 1e-3f);
  EXPECT_NEAR(c[0].x, 500.0f, 1e-3f);
  EXPECT_NEAR(c[0].y, 1150.0f, 1e-3f);
  EXPECT_NEAR(o.transform().position().x, 700.0f, 1e-3f);  // the pivot is the object's position
}

TEST_F(UILayoutTest, TheLayoutScalesWithTheScreen) {
  engine::Screen::SetResolution(1080, 1920);
  engine::Object& o = AddImage("Banner", {0, 0}, {100, 50});
  auto& rt = *o.GetComponent<RectTransform>();
  rt.SetAnchors({0, 0}, {1, 0});  // stretched along the bottom
  rt.pivot = {0.5f, 0};
  // On a stretched axis sizeDelta is added to the anchored span: 720 - 40 = 680 reference pixels,
  // centred, so x runs from 20 to 700. Times 1.5 that is 30 to 1050. The y anchors coincide, so 50
  // is the plain height, 75 on screen.
  rt.sizeDelta = {-40, 50};
  Step();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
  Vector3 c[4];
  rt.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 30.0f, 1e-2f);  // 20 reference pixels in, times 1.5
  EXPECT_NEAR(c[2].x, 1050.0f, 1e-2f);
  EXPECT_NEAR(c[2].y, 75.0f, 1e-2f);
}

TEST_F(UILayoutTest, ChildrenFollowTheirParentsRectangle) {
  engine::Object& panel = AddImage("Panel", {100, 0}, {400, 400});
  engine::Object& child = AddImage("Child", {0, 0}, {50, 50}, &panel);
  child.GetComponent<RectTransform>()->SetAnchors({0, 0}, {0, 0});
  Step();
  const Vector2 c = Centre(*child.GetComponent<RectTransform>());
  // The panel's centre is (460, 640) and half its size is 200, so the child, anchored to its
  // corner, is centred on (260, 440).
  EXPECT_NEAR(c.x, 360 + 100 - 200, 1e-3f);  // the panel's bottom-left corner
  EXPECT_NEAR(c.y, 640 - 200, 1e-3f);
}

TEST_F(UILayoutTest, MovingTheTransformDirectlyIsKept) {
  engine::Object& marker = AddImage("Marker", {0, 0}, {40, 40});
  Step();
  marker.transform().SetPosition({123, 456, 0});
  // Several frames pass so that a layout which put the old anchored position back would be
  // noticed.
  Step(3);
  EXPECT_NEAR(marker.transform().position().x, 123.0f, 1e-3f);
  EXPECT_NEAR(marker.transform().position().y, 456.0f, 1e-3f);
  const Vector2 c = Centre(*marker.GetComponent<RectTransform>());
  EXPECT_NEAR(c.x, 123.0f, 1e-3f);
}

TEST_F(UILayoutTest, RotationTurnsTheRectangleAboutItsPivot) {
  engine::Object& arrow = AddImage("Arrow", {0, 0}, {20, 100});
  arrow.transform().SetLocalEulerAngles({0, 0, 90});
  Step();
  Vector3 c[4];
  arrow.GetComponent<RectTransform>()->GetWorldCorners(c);
  const float w = std::fabs(c[2].x - c[0].x), h = std::fabs(c[2].y - c[0].y);
  EXPECT_NEAR(w, 100.0f, 1e-2f);
  EXPECT_NEAR(h, 20.0f, 1e-2f);
  // After the quarter turn the long side lies flat: 45 px sideways is within the half length of
  // 50, while 45 px up is beyond the half thickness of 10.
  EXPECT_TRUE(arrow.GetComponent<RectTransform>()->ContainsScreenPoint({360 + 45, 640}));
  EXPECT_FALSE(arrow.GetComponent<RectTransform>()->ContainsScreenPoint({360, 640 + 45}));
}

TEST_F(UILayoutTest, TheLayoutFindsEachElementsPartsWhateverElseTheObjectCarries) {
  // The layout looks an element's rectangle, graphic and group up by their marks: a derived
  // graphic counts as a graphic, the first of two is the one, and asking for a derived type
  // never hands back a sibling type.
  engine::Object& o = engine.CreateObject("Badge", &canvas->gameObject().transform());
  o.AddComponent<engine::CanvasGroup>().alpha = 0.5f;  // a component before the rectangle
  auto& rt = o.AddComponent<RectTransform>();
  auto& image = o.AddComponent<engine::Image>();
  auto& label = o.AddComponent<engine::Text>();
  EXPECT_EQ(o.GetComponent<RectTransform>(), &rt);
  EXPECT_EQ(o.GetComponent<engine::Graphic>(), &image);
  EXPECT_EQ(o.GetComponent<engine::Text>(), &label);
  EXPECT_EQ(o.GetComponent<engine::Image>(), &image);
  engine::Object& bare = engine.CreateObject("Bare", &canvas->gameObject().transform());
  bare.AddComponent<engine::Image>();
  // The object does carry a graphic, but an Image is not a Text, so a lookup that matched on the
  // shared base alone would wrongly return it.
  EXPECT_EQ(bare.GetComponent<engine::Text>(), nullptr);
  EXPECT_EQ(bare.GetComponent<RectTransform>(), nullptr);
  EXPECT_EQ(bare.GetComponent<engine::CanvasGroup>(), nullptr);
  Step();
  const auto& elements = engine::UILayout::elements();
  const auto badge =
      std::find_if(elements.begin(), elements.end(), [&](const engine::UIElement& e) { return e.object == &o; });
  ASSERT_NE(badge, elements.end());
  EXPECT_EQ(badge->rect, &rt);
  EXPECT_EQ(badge->graphic, &image);
  EXPECT_FLOAT_EQ(badge->alpha, 0.5f) << "the element's own group counts";
  EXPECT_TRUE(std::none_of(elements.begin(), elements.end(), [&](const engine::UIElement& e) {
    return e.object == &bare;
  })) << "an object without a rectangle is no element";
}

TEST_F(UILayoutTest, AnElementChangedAfterStillFramesIsLaidOutAgain) {
  engine::Object& o = AddImage("Panel", {0, 0}, {100, 100});
  auto& rt = *o.GetComponent<RectTransform>();
  // The still frames before each change would let a layout that skips unchanged elements settle;
  // the single step after it must then be enough to pick the change up.
  Step(20);
  const Vector2 before = Centre(rt);
  rt.anchoredPosition = {50, -20};
  Step();
  EXPECT_NEAR(Centre(rt).x, before.x + 50, 1e-3f);
  EXPECT_NEAR(Centre(rt).y, before.y - 20, 1e-3f);
  Step(20);
  rt.sizeDelta = {300, 10};
  Step();
  EXPECT_NEAR(rt.rectSize().x, 300, 1e-3f);
  Step(20);
  // The hit is confirmed first, so the null result below can only come from hiding the panel.
  ASSERT_EQ(engine::UILayout::Raycast(Centre(rt)), &o);
  o.SetActive(false);
  Step();
  EXPECT_EQ(engine::UILayout::Raycast(Centre(rt)), nullptr) << "a hidden panel is no longer hit";
}

}  // namespace
