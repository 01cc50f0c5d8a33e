// The see-through ray: which building fades as the camera's view changes, and what it leaves be.
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/plane_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/kw_clear_viewer.h"
#include "support/test_world.h"

using engine::Color;
using engine::Vector3;

// The camera stands at (0, 2, 0), and the physics world is added to the engine so that the
// viewer's ray has colliders to meet. The buildings share one facade material, while ColourOf
// reads the material a renderer draws with; comparing the two shows whether a fade stayed on one
// building.
class ClearView : public TestWorld {
 protected:
  ClearView() {
    engine.AddModule(world);
    eye = &engine.CreateObject("Camera");
    eye->transform().SetPosition({0, 2, 0});
    eye->AddComponent<Kw_ClearViewer>();
  }
  /// A building in a shared red facade, standing `z` ahead of the camera.
  engine::MeshRenderer& Building(const std::string& name, float x, float z) {
    engine::Object& b = engine.CreateObject(name);
    b.tag = "buildings";
    b.transform().SetPosition({x, 0, z});
    auto& box = b.AddComponent<engine::BoxCollider>();
    // With its centre 5 up, the box of height 10 stands on the ground and crosses the level ray at
    // height 2. For a building at z = 10 the front is at z = 8.
    box.size = {4, 10, 4};
    box.center = {0, 5, 0};
    auto& mesh = b.AddComponent<engine::MeshRenderer>();
    mesh.SetSharedMaterial(facade);
    return mesh;
  }
  engine::Object& Blocker(const std::string& tag, int layer, float z) {
    engine::Object& o = engine.CreateObject(tag);
    o.tag = tag;
    o.SetLayer(layer);
    o.transform().SetPosition({0, 0, z});
    auto& circle = o.AddComponent<engine::CircleCollider>();
    circle.radius = 0.5f;
    circle.height = 4;
    return o;
  }
  void Look(float x) { eye->transform().LookAt({x, 2, 10}); }
  static Color ColourOf(engine::MeshRenderer& r) { return r.drawnMaterial()->color; }

  engine::PhysicsWorld world;
  engine::Object* eye = nullptr;
  engine::MaterialRef facade = std::make_shared<engine::Material>("facade", kRed);
  static constexpr Color kRed{0.8f, 0.2f, 0.2f, 1};
  /// Faded: its own hue, nearly transparent.
  static constexpr Color kFaded{0.8f, 0.2f, 0.2f, Kw_ClearViewer::kFadedAlpha};
};

TEST_F(ClearView, FadesTheBuildingInFrontAndRestoresTheOneBeforeInItsOwnColour) {
  engine::MeshRenderer& a = Building("A", 0, 10);
  engine::MeshRenderer& b = Building("B", 10, 10);
  Look(0);
  Step();
  EXPECT_EQ(ColourOf(a), kFaded);
  EXPECT_EQ(facade->color, kRed) << "only this building's own material changes";
  EXPECT_EQ(ColourOf(b), facade->color);

  // This ray runs at 45 degrees: at z = 8 it has reached x = 8, B's corner, and is well clear of
  // A, whose side is at x = 2.
  Look(10);
  Step();
  EXPECT_EQ(ColourOf(b), kFaded);
  EXPECT_EQ(ColourOf(a), kRed) << "restored in its own colour";

  Look(-20);  // nothing on the ray
  Step();
  EXPECT_EQ(ColourOf(b), kRed);
  // Blue is put on by hand to show that the restore is written again: if the viewer let go of B
  // after restoring it once, the blue would stay.
  b.material()->color = Color{0, 0, 1, 1};
  Step();
  EXPECT_EQ(ColourOf(b), kRed) << "the last one is restored at every free step";
}

TEST_F(ClearView, APersonInFrontHidesTheBuildingFromTheRayButAScannerDoesNot) {
  engine::MeshRenderer& a = Building("A", 10, 10);
  engine::MeshRenderer& b = Building("B", 0, 10);
  Look(10);
  Step();
  ASSERT_EQ(ColourOf(a), kFaded);

  // The person at z = 5 comes before B's front at z = 8. A hit on something other than a building
  // leaves the faded one as it is, while a ray that meets nothing restores it.
  engine::Object& person = Blocker("Followers", 20, 5);
  Look(0);
  Step();
  EXPECT_EQ(ColourOf(b), facade->color) << "a building behind a person is not faded";
  EXPECT_EQ(ColourOf(a), kFaded) << "and the one faded before stays faded";

  engine.Destroy(person);
  Blocker("Scanner", 8, 5);
  Step();
  EXPECT_EQ(ColourOf(b), kFaded) << "layer 8 is invisible to the ray";
  EXPECT_EQ(ColourOf(a), kRed);
}

TEST_F(ClearView, AGroundLeftOutOfTheMaskLetsAFreeViewRestoreTheBuilding) {
  constexpr int kGroundLayer = 2;
  engine::Object& ground = engine.CreateObject("Ground");
  ground.SetLayer(kGroundLayer);
  ground.AddComponent<engine::PlaneCollider>();
  // Clears bit 2 of the mask and keeps the others. With the ground left in, the downward ray would
  // end on the plane and count as a hit, and A would stay faded as it does when a person is in
  // front.
  eye->GetComponent<Kw_ClearViewer>()->layerMask = Kw_ClearViewer::kLayerMask & ~(1 << kGroundLayer);
  engine::MeshRenderer& a = Building("A", 0, 10);
  Look(0);
  Step();
  ASSERT_EQ(ColourOf(a), kFaded);
  eye->transform().LookAt({-20, 0, 10});  // down at the open ground
  Step();
  EXPECT_EQ(ColourOf(a), kRed);
}

TEST_F(ClearView, WithATargetEveryBuildingBetweenTheCameraAndItFadesUntilTheViewIsFree) {
  engine::Object& leader = engine.CreateObject("Leader");
  leader.transform().SetPosition({0, 0, 30});
  auto* viewer = eye->GetComponent<Kw_ClearViewer>();
  viewer->target = leader.transform();
  // The line of view ends at the leader, z = 30. Near spans z 8 to 12 and Far 18 to 22, so both
  // cross it; Behind starts at 38, and Aside begins 8 units to the side.
  engine::MeshRenderer& near = Building("Near", 0, 10);
  engine::MeshRenderer& far = Building("Far", 0, 20);
  engine::MeshRenderer& behind = Building("Behind", 0, 40);
  engine::MeshRenderer& aside = Building("Aside", 10, 10);
  Blocker("Followers", 20, 5);  // a person in the way hides nothing from this view
  Look(-20);                    // where the camera looks does not matter
  Step();
  EXPECT_EQ(ColourOf(near), kFaded);
  EXPECT_EQ(ColourOf(far), kFaded);
  EXPECT_EQ(ColourOf(behind), facade->color) << "a building behind the target hides nothing";
  EXPECT_EQ(ColourOf(aside), facade->color);

  // The line now drops straight down at z = 30, in the gap between Far, which ends at 22, and
  // Behind, which starts at 38.
  eye->transform().SetPosition({0, 40, 30});  // straight over the leader
  Step();
  EXPECT_EQ(ColourOf(near), kRed);
  EXPECT_EQ(ColourOf(far), kRed);
  EXPECT_EQ(ColourOf(behind), facade->color);
}
