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

TEST_F(Visibility, AFigureStillForManyFramesIsSeenAtEachNewPlace) {
  // A figure on a moving root, as a person is drawn: it stands still (set to the same pose
  // every frame, as a crowd is) long enough for everything kept about it to settle, then goes
  // out of view, stands still there, and comes back.
  engine::Object& person = engine.CreateObject("Person");
  engine::Object& body = engine.CreateObject("Body", &person.transform());
  auto& figure = body.AddComponent<engine::SkinnedMeshRenderer>();
  auto& seen = body.AddComponent<VisibilityProbe>();
  struct Stay {
    engine::Vector3 at;
    bool visible;
  };
  const Stay stays[] = {{{2, 0, 0}, true}, {{0, 0, -200}, false}, {{-3, 0, 4}, true}, {{400, 0, 0}, false}};
  int shown = 0, hidden = 0;
  for (const Stay& s : stays) {
    for (int frame = 0; frame < 40; ++frame) {
      person.transform().SetPositionAndRotation(s.at, engine::Quaternion::Euler(0, 90, 0));
      Step();
    }
    s.visible ? ++shown : ++hidden;
    EXPECT_EQ(figure.isVisible(), s.visible) << s.at.x << ", " << s.at.z;
    EXPECT_EQ(seen.visible, shown) << s.at.x << ", " << s.at.z;
    EXPECT_EQ(seen.invisible, hidden) << s.at.x << ", " << s.at.z;
    EXPECT_TRUE(figure.bounds().Contains(s.at + engine::Vector3{0, 0.5f, 0})) << "bounds left behind";
  }
}

}  // namespace
