#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/bounds.h"
#include "engine/render/matrix4x4.h"
#include "tests/engine/render/render_fixture.h"

using engine::Bounds;
using engine::Quaternion;
using engine::Vector3;

namespace {

// A figure as the game builds one: a moving object with its renderer on a child.
class KeptBounds : public RenderScene {
 protected:
  KeptBounds()
      : person(engine.CreateObject("Person").transform()),
        body(engine.CreateObject("Body", &person).transform()),
        look(body.gameObject().AddComponent<engine::MeshRenderer>()) {
    look.size = {4, 1, 1};  // long across x, so a quarter turn shows in the extents
    body.SetLocalPosition({0, 1, 0});
  }

  /// The bounds built afresh from the transform, as the renderer built them before it kept them.
  Bounds Fresh() const {
    const engine::Transform& t = look.transform();
    const engine::Matrix4x4 m = engine::Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale()) *
                                engine::Matrix4x4::TRS(look.center, Quaternion::identity(), look.size);
    return engine::MeshBounds(look.meshKind()).Transformed(m);
  }
  void ExpectCurrent(const char* what) const {
    const Bounds kept = look.bounds();
    const Bounds fresh = Fresh();
    EXPECT_EQ(kept.center, fresh.center) << what;
    EXPECT_EQ(kept.extents, fresh.extents) << what;
  }

  engine::Transform& person;
  engine::Transform& body;
  engine::MeshRenderer& look;
};

TEST_F(KeptBounds, FollowEveryChangeOfTheTransformsAboveAndOfTheRenderer) {
  ExpectCurrent("at the start");
  const Vector3 start = look.bounds().center;
  person.SetPosition({3, 0, 2});
  EXPECT_EQ(look.bounds().center, (start + Vector3{3, 0, 2})) << "the parent moved";
  ExpectCurrent("the parent moved");

  const Vector3 wide = look.bounds().extents;
  person.SetPositionAndRotation({-4, 0, 6}, Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(look.bounds().extents.x, wide.z, 1e-4f) << "a quarter turn swaps the extents";
  EXPECT_NEAR(look.bounds().extents.z, wide.x, 1e-4f);
  ExpectCurrent("the parent moved and turned");

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  engine::Transform& other = engine.CreateObject("Other").transform();
  other.SetPosition({10, 0, 10});
  const Change changes[] = {
      {"the parent grew",
       [&] {
         person.SetLocalScale({2, 2, 2});
       }},
      {"the body turned", [&] { body.SetLocalRotation(Quaternion::Euler(0, 30, 0)); }},
      {"the body grew",
       [&] {
         body.SetLocalScale({1, 3, 1});
       }},
      {"the body moved to another parent", [&] { body.SetParent(&other, false); }},
      {"the new parent moved",
       [&] {
         other.Translate({0, 0, -5});
       }},
      {"the body went back to the old parent", [&] { body.SetParent(&person, false); }},
      {"the old parent moved again",
       [&] {
         person.SetPosition({1, 1, 1});
       }},
      {"the renderer's centre moved",
       [&] {
         look.center = {0, 0.5f, 0};
       }},
      {"the renderer's size changed",
       [&] {
         look.size = {1, 2, 8};
       }},
      {"the mesh changed", [&] { look.mesh = engine::MeshKind::Crown; }},
  };
  for (const Change& c : changes) {
    const Bounds before = look.bounds();
    c.apply();
    const Bounds after = look.bounds();
    EXPECT_FALSE(after.center == before.center && after.extents == before.extents) << c.what;
    ExpectCurrent(c.what);
  }
}

TEST_F(KeptBounds, ARendererThatDidNotMoveKeepsItsBoundsWhileOthersMove) {
  engine::MeshRenderer& building = AddBox({6, 0, 0});
  const std::uint64_t version = building.transform().worldVersion();
  const Bounds kept = building.bounds();
  for (int i = 0; i < 5; ++i) {
    person.Translate({1, 0, 0});
    Step();  // the visibility pass reads every renderer's bounds
  }
  EXPECT_EQ(building.transform().worldVersion(), version);
  EXPECT_EQ(building.bounds().center, kept.center);
  EXPECT_EQ(building.bounds().extents, kept.extents);
  ExpectCurrent("after the frames");
}

TEST_F(KeptBounds, AFigureOnAMovingParentComesIntoViewWithIt) {
  // The visibility pass must see the parent's move through the kept bounds of the child.
  auto& probe = body.gameObject().AddComponent<engine::SkinnedMeshRenderer>();
  person.SetPosition({0, 0, -200});  // behind the camera
  Step();
  EXPECT_FALSE(probe.isVisible());
  EXPECT_FALSE(look.isVisible());
  person.SetPosition({0, 0, 0});
  Step();
  EXPECT_TRUE(probe.isVisible());
  EXPECT_TRUE(look.isVisible());
}

TEST_F(KeptBounds, AMovedRendererIsRuledOutOfViewOnlyWhenItsBoxIsOut) {
  // A moved renderer is first tried by a cube about it, without being placed: the cube must
  // hold the box, whatever the turn, scale, size, center and mesh, so that the answer is the
  // box's own. Poses from all around the camera's view, near its edges too.
  std::mt19937 rng(5);
  auto any = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const engine::Frustum view = camera->frustum();
  const engine::MeshKind kinds[] = {engine::MeshKind::Box, engine::MeshKind::Crown, engine::MeshKind::Figure};
  int seen = 0, ruledOut = 0;
  for (int k = 0; k < 3000; ++k) {
    look.mesh = kinds[k % 3];
    look.size = {any(-3, 6), any(0.1f, 8), any(0.1f, 5)};
    look.center = {any(-2, 2), any(-1, 3), any(-2, 2)};
    body.SetLocalScale({any(0.2f, 2), any(0.2f, 2), any(-2, 2)});
    body.SetLocalRotation(Quaternion::Euler(any(-30, 30), any(0, 360), any(-30, 30)));
    person.SetPositionAndRotation({any(-70, 70), any(-5, 25), any(-60, 60)}, Quaternion::Euler(0, any(0, 360), 0));
    const bool inView = look.InView(view);  // before anything places the renderer
    const Bounds reach = look.Reach();
    const Bounds box = look.bounds();
    const bool boxInView = view.Intersects(box);
    const float gap[] = {reach.extents.x - std::fabs(box.center.x - reach.center.x) - box.extents.x,
                         reach.extents.y - std::fabs(box.center.y - reach.center.y) - box.extents.y,
                         reach.extents.z - std::fabs(box.center.z - reach.center.z) - box.extents.z};
    for (const float g : gap) ASSERT_GE(g, 0.0f) << "the reach leaves out part of the box, pose " << k;
    ASSERT_EQ(inView, boxInView) << "pose " << k;
    inView ? ++seen : ++ruledOut;
    EXPECT_EQ(look.InView(view), boxInView) << "once placed, pose " << k;
  }
  // Both answers came up often enough for the comparison to mean something.
  EXPECT_GT(seen, 300);
  EXPECT_GT(ruledOut, 300);
}

TEST_F(KeptBounds, AStillRendererOutOfViewIsSeenAfterAnyChangeThatBringsItIn) {
  // A renderer out of view keeps what rules it out; each change below, alone, brings its box
  // just into view, and the next pass must see it. The mesh case goes from the kind that
  // reaches least far along x to the one that reaches farthest, sized to differ by 4 m.
  const engine::Frustum view = camera->frustum();
  const float edge = camera->ScreenToWorldPoint({0, 640, 36.0f}).x;
  const engine::MeshKind kinds[] = {engine::MeshKind::Box, engine::MeshKind::Crown, engine::MeshKind::Marker,
                                    engine::MeshKind::Figure};
  auto reachX = [](engine::MeshKind k) { return engine::MeshBounds(k).center.x + engine::MeshBounds(k).extents.x; };
  engine::MeshKind least = kinds[0], most = kinds[0];
  for (const engine::MeshKind k : kinds) {
    if (reachX(k) < reachX(least)) least = k;
    if (reachX(k) > reachX(most)) most = k;
  }
  ASSERT_GT(reachX(most) - reachX(least), 0.05f);
  const float meshWidth = 4.0f / (reachX(most) - reachX(least));
  engine::Transform& elsewhere = engine.CreateObject("Elsewhere").transform();
  elsewhere.SetPosition({0, 0, 0});

  struct Change {
    const char* what;
    engine::MeshKind mesh;
    float width;  // the renderer's size along x
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"it grew across", engine::MeshKind::Box, 4, [&] { look.size.x = 12; }},
      {"its centre moved in", engine::MeshKind::Box, 4,
       [&] {
         look.center = {4, 0, 0};
       }},
      {"its mesh changed", least, meshWidth, [&] { look.mesh = most; }},
      {"its object grew", engine::MeshKind::Box, 4,
       [&] {
         body.SetLocalScale({3, 1, 1});
       }},
      {"its parent moved in", engine::MeshKind::Box, 4,
       [&] {
         person.Translate({4, 0, 0});
       }},
      {"its parent grew", engine::MeshKind::Box, 4,
       [&] {
         person.SetLocalScale({3, 1, 1});
       }},
      {"it moved under a parent in view", engine::MeshKind::Box, 4, [&] { body.SetParent(&elsewhere, false); }},
      {"it was moved in while disabled, then enabled", engine::MeshKind::Box, 4,
       [&] {
         look.SetEnabled(false);
         Step();
         person.Translate({4, 0, 0});
         Step();
         look.SetEnabled(true);
       }},
  };
  for (const Change& c : changes) {
    body.SetParent(&person, false);
    body.SetLocalPosition({});
    body.SetLocalScale(Vector3::one());
    person.SetLocalScale(Vector3::one());
    look.mesh = c.mesh;
    look.size = {c.width, 0.1f, 0.1f};
    look.center = {};
    // The right end of the box 1 m short of the left edge of the view.
    const float right = c.width * reachX(c.mesh);
    person.SetPosition({edge - 1 - right, 0, 0});
    Step(3);
    ASSERT_FALSE(view.Intersects(Fresh())) << c.what << ": should start out of view";
    EXPECT_FALSE(look.isVisible()) << c.what << ", before";
    c.apply();
    ASSERT_TRUE(view.Intersects(Fresh())) << c.what << ": should bring the box into view";
    Step();
    EXPECT_TRUE(look.isVisible()) << c.what;
  }
}

}  // namespace
