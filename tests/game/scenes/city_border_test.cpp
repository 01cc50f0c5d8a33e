// Around the city: a wall that holds the player's leader in, and ground and water with neither
// gaps (the camera would see sky through them) nor overlaps (two pieces at one height flicker)
// from the outer streets out past the camera's far plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "game/scenes/city_border.h"

namespace {

using engine::Vector3;

class CityBorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddModule(physics);
    logSink = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { log.emplace_back(line); });
  }
  void TearDown() override { engine::Log::RemoveSink(logSink); }

  CityInfo SmallCity() {
    CityDef def;
    def.blocks = 2;
    def.bakeNavMesh = false;
    return BuildCity(def);
  }

  /// How many of the city's and the border's flat pieces (ground, and walls seen from above)
  /// lie over the point (x, z); with `named`, how many pieces of ground of that name.
  static int PiecesOver(float x, float z, const char* named = nullptr) {
    int n = 0;
    auto over = [&](Vector3 at, Vector3 size) {
      n += std::fabs(x - at.x) < size.x / 2 && std::fabs(z - at.z) < size.z / 2 ? 1 : 0;
    };
    for (auto* r : engine::FindObjectsOfType<engine::MeshRenderer>())
      if (r->mesh == engine::MeshKind::Ground && (!named || r->gameObject().name == named))
        over(r->transform().position() + r->center, r->size);
    if (named) return n;
    for (auto* b : engine::FindObjectsOfType<engine::BoxCollider>())
      if (b->gameObject().name == "City wall") over(b->transform().position(), b->size);
    return n;
  }
  /// The tallest hedge (m).
  static float TallestHedge() {
    float top = 0;
    for (auto* r : engine::FindObjectsOfType<engine::MeshRenderer>())
      if (r->gameObject().name == "Hedge") top = std::max(top, r->size.y);
    return top;
  }

  engine::Engine engine;
  engine::PhysicsWorld physics;
  std::vector<std::string> log;
  int logSink = 0;
};

TEST_F(CityBorderTest, GroundAndWaterCoverEverythingFromTheStreetsToFarPastTheEdgeOnce) {
  const CityInfo city = SmallCity();
  BuildCityBorder(city);
  const float half = city.boundsMax.x;
  const float reach = half + 420;  // the game camera sees 400 m
  // A grid off every piece's edges: 0.37 m past a whole multiple of 7.3 m never meets one.
  int checked = 0;
  for (float x = -reach + 0.37f; x < reach; x += 7.3f) {
    for (float z = -reach + 0.37f; z < reach; z += 7.3f) {
      ASSERT_EQ(PiecesOver(x, z), 1) << "at (" << x << ", " << z << ")";
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
  EXPECT_GT(TallestHedge(), 0.5f);
  EXPECT_LE(TallestHedge(), CityBorderDef{}.wallHeight) << "the camera sees over them to a leader at the wall";
  EXPECT_TRUE(log.empty());
}

TEST_F(CityBorderTest, TheWallHoldsALeaderInOnEverySideAndAtTheCorners) {
  const CityInfo city = SmallCity();
  BuildCityBorder(city);
  engine::Object& leader = engine::CreateObject("Leader");
  auto& body = leader.AddComponent<engine::CharacterController>();
  body.radius = 0.5f;
  engine.Frame(1.0f / 30);
  const Vector3 lo = city.boundsMin, hi = city.boundsMax;
  for (const Vector3 heading : {Vector3{1, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 0, -1},
                                Vector3{1, 0, 1}.normalized(), Vector3{-1, 0, -1}.normalized()}) {
    leader.transform().SetPosition({0, 0, 0});
    for (int i = 0; i < 200; ++i) body.Move(heading * 0.5f);
    const Vector3 p = leader.transform().position();
    EXPECT_TRUE(p.x >= lo.x + 0.5f - 1e-3f && p.x <= hi.x - 0.5f + 1e-3f && p.z >= lo.z + 0.5f - 1e-3f &&
                p.z <= hi.z - 0.5f + 1e-3f)
        << "ran out to (" << p.x << ", " << p.z << ") heading (" << heading.x << ", " << heading.z << ")";
  }
}

TEST_F(CityBorderTest, BadSizesAreLoggedAndTheDefaultsKept) {
  const CityInfo city = SmallCity();
  CityBorderDef def;
  def.lawn = -5;
  def.hedgeHeight = 40;  // above the wall
  BuildCityBorder(city, def);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("lawn"), std::string::npos);
  EXPECT_NE(log[1].find("hedge height"), std::string::npos);
  const float wallToLawn = def.wallThickness + def.promenade;
  EXPECT_EQ(PiecesOver(city.boundsMax.x + wallToLawn + 22, 0, "Lawn"), 1) << "the lawn is as wide as by default";
  EXPECT_LE(TallestHedge(), def.wallHeight);
}

}  // namespace
