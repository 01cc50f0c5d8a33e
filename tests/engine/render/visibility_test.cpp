#include "tests/engine/render/render_fixture.h"

namespace {

class VisibilityProbe : public engine::Component {
 public:
  int visible = 0, invisible = 0;
  void OnBecameVisible() override { ++visible; }
  void OnBecameInvisible() override { ++invisible; }
};

class Visibility : public RenderScene {
 protected:
  Visibility() : box(AddBox({0, 0, 0})), probe(box.gameObject().AddComponent<VisibilityProbe>()) {}
  engine::MeshRenderer& box;
  VisibilityProbe& probe;
};

TEST_F(Visibility, EnteringAndLeavingTheViewNotifiesOnceEach) {
  Step(3);
  EXPECT_EQ(probe.visible, 1);
  EXPECT_EQ(probe.invisible, 0);
  EXPECT_TRUE(box.isVisible());

  box.transform().SetPosition({0, 0, -200});  // far behind the camera
  Step(3);
  EXPECT_EQ(probe.visible, 1);
  EXPECT_EQ(probe.invisible, 1);

  box.transform().SetPosition({0, 0, 5});
  Step();
  EXPECT_EQ(probe.visible, 2);
}

TEST_F(Visibility, EveryComponentOfTheObjectIsTold) {
  auto& second = box.gameObject().AddComponent<VisibilityProbe>();
  Step();
  EXPECT_EQ(probe.visible, 1);
  EXPECT_EQ(second.visible, 1);
}

TEST_F(Visibility, BoundsCountNotTheObjectsOrigin) {
  // The origin is just past the left edge, but the 4 m wide bar still reaches into view.
  box.size = {4, 0.1f, 0.1f};
  const float edge = camera->ScreenToWorldPoint({0, 640, 36.0f}).x;
  box.transform().SetPosition({edge - 1.5f, 0, 0});
  Step();
  EXPECT_EQ(probe.visible, 1);
  box.transform().SetPosition({edge - 3.0f, 0, 0});
  Step();
  EXPECT_EQ(probe.invisible, 1);
}

TEST_F(Visibility, BeyondTheFarPlaneOrWithoutACameraNothingIsVisible) {
  camera->farClipPlane = 10;
  Step();
  EXPECT_EQ(probe.visible, 0);
  camera->farClipPlane = 1000;
  Step();
  EXPECT_EQ(probe.visible, 1);
  camera->SetEnabled(false);
  Step();
  EXPECT_EQ(probe.invisible, 1);
}

TEST_F(Visibility, DisablingTheRendererOrDeactivatingTheObjectHidesIt) {
  Step();
  box.SetEnabled(false);
  Step();
  EXPECT_EQ(probe.invisible, 1);
  box.SetEnabled(true);
  Step();
  EXPECT_EQ(probe.visible, 2);
  box.gameObject().SetActive(false);
  Step();
  EXPECT_EQ(probe.invisible, 2);
}

}  // namespace
