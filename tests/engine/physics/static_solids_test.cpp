// Which boxes of a scene count as static solids (what a navigation bake walks around), and the
// footprint each reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/static_solids.h"

namespace engine {
namespace {

// Builds a small scene, asks FindStaticSolidBoxes for the boxes on a layer mask and checks the
// answer. The member defaults describe a box that is found, so a table row changes one condition
// and expects no result. A separate test pins the size, centre and yaw reported for a scaled and
// turned box. The query takes only the mask, so an Engine has to be alive and populated before the
// call.
struct Case {
  const char* what;
  bool trigger = false;
  bool disabled = false;
  bool inactive = false;
  bool ownBody = false;
  bool parentBody = false;
  int layer = 3;
  bool found = true;
};

class StaticSolidsTest : public ::testing::TestWithParam<Case> {
 protected:
  Engine engine;
};

TEST_P(StaticSolidsTest, OnlyEnabledStaticSolidBoxesOnTheAskedLayersCount) {
  const Case& c = GetParam();
  Object& parent = engine.CreateObject("Parent");
  // Kinematic on purpose: having a body at all rules the box out, even one that forces do not
  // move.
  if (c.parentBody) parent.AddComponent<Rigidbody>().isKinematic = true;
  Object& o = engine.CreateObject("Box");
  o.transform().SetParent(&parent.transform());
  o.SetLayer(c.layer);
  auto& box = o.AddComponent<BoxCollider>();
  box.size = {2, 4, 6};
  box.isTrigger = c.trigger;
  box.SetEnabled(!c.disabled);
  if (c.ownBody) o.AddComponent<Rigidbody>().isKinematic = true;
  if (c.inactive) o.SetActive(false);
  engine.CreateObject("Wheel").AddComponent<CircleCollider>();  // not a box: never an obstacle

  // Only bit 3 is set, so layer 4 misses; layer 40 has no bit in a 32-bit mask and must match
  // nothing.
  const std::vector<UprightBox> boxes = FindStaticSolidBoxes(1u << 3);
  EXPECT_EQ(boxes.size(), c.found ? 1u : 0u) << c.what;
}

// Values are positional, in member order; a bool inserted mid-struct would silently shift these
// rows.
INSTANTIATE_TEST_SUITE_P(Boxes, StaticSolidsTest,
                         ::testing::Values(Case{"a plain box"},
                                           Case{"a trigger", true, false, false, false, false, 3, false},
                                           Case{"a disabled collider", false, true, false, false, false, 3, false},
                                           Case{"an inactive object", false, false, true, false, false, 3, false},
                                           Case{"a box with its own body", false, false, false, true, false, 3, false},
                                           Case{"a box under a body", false, false, false, false, true, 3, false},
                                           Case{"another layer", false, false, false, false, false, 4, false},
                                           Case{"a layer out of range", false, false, false, false, false, 40, false}));

TEST(StaticSolidBoxes, ReportTheWorldFootprintScaledAndTurned) {
  Engine engine;
  Object& o = engine.CreateObject("Building");
  o.transform().SetPosition({10, 0, -4});
  o.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  o.transform().SetLocalScale({2, 1, 1});
  auto& box = o.AddComponent<BoxCollider>();
  box.size = {3, 8, 5};
  box.center = {1, 4, 0};

  const std::vector<UprightBox> boxes = FindStaticSolidBoxes(~0u);
  ASSERT_EQ(boxes.size(), 1u);
  const UprightBox& b = boxes[0];
  // Half of size times scale, 3 * 2 / 2 = 3, in the box's own axes; the turn appears only in
  // yawDegrees.
  EXPECT_NEAR(b.halfExtents.x, 3.0f, 1e-4f);
  EXPECT_NEAR(b.halfExtents.y, 4.0f, 1e-4f);
  EXPECT_NEAR(b.halfExtents.z, 2.5f, 1e-4f);
  // The centre's local offset (1, 4, 0), scaled to (2, 4, 0), turned a quarter about y.
  const Vector3 expected = o.transform().TransformPoint({1, 4, 0});
  EXPECT_NEAR(b.center.x, expected.x, 1e-4f);
  EXPECT_NEAR(b.center.y, 4.0f, 1e-4f);
  EXPECT_NEAR(b.center.z, expected.z, 1e-4f);
  // The absolute value accepts z = -2 or -6, whichever way the quarter turn goes.
  EXPECT_NEAR(std::abs(b.center.z - -4.0f), 2.0f, 1e-3f) << "the offset is turned onto z";
  EXPECT_NEAR(std::abs(b.yawDegrees), 90.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
