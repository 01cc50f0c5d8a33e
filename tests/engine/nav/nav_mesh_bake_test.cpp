// The bake's fast paths against the plain ones: the ground filled straight into the compact
// height field gives the bytes Recast's rasteriser gives, and a bake found in the process's
// cache is the bake its inputs make, never another city's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_bake_cache.h"
#include "engine/nav/nav_mesh_bake.h"
#include "engine/nav/navigation.h"

namespace engine {
namespace {

/// Bake output as bytes, freed at once.
struct Bytes {
  bool ok = false;
  std::vector<std::vector<unsigned char>> data;  // tile by tile
  int polygons = 0;
  std::string error;
};

Bytes Bake(const NavMeshBakeSettings& s, const std::vector<NavMeshObstacleBox>& boxes, NavMeshBakeMethod method) {
  CachedNavBake baked;
  Bytes out;
  out.ok = BakeNavMeshData(s, boxes, baked, out.error, method);
  if (out.ok) out.data = baked.tiles;
  out.polygons = baked.polygons;
  return out;
}

constexpr NavMeshBakeMethod kPlain{.cached = false, .rasteriseGround = true};
constexpr NavMeshBakeMethod kFilled{.cached = false, .rasteriseGround = false};
constexpr NavMeshBakeMethod kCached{.cached = true, .rasteriseGround = false};

NavMeshObstacleBox Box(float x, float z, float sx, float sz, float height = 8, float yaw = 0, float ground = 0) {
  return {{x, ground + height / 2, z}, {sx / 2, height / 2, sz / 2}, yaw};
}

/// A small city: `n` x `n` blocks of `block` m with 6 m streets, one building a block.
std::vector<NavMeshObstacleBox> Blocks(int n, float block, float shift = 0) {
  std::vector<NavMeshObstacleBox> boxes;
  const float pitch = block + 6, half = (n * block + (n + 1) * 6) / 2;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      boxes.push_back(
          Box(-half + 6 + block / 2 + i * pitch + shift, -half + 6 + block / 2 + j * pitch, block - 2, block - 2));
  return boxes;
}

NavMeshBakeSettings Area(float halfX, float halfZ, float ground = 0) {
  NavMeshBakeSettings s;
  s.boundsMin = {-halfX, ground, -halfZ};
  s.boundsMax = {halfX, ground, halfZ};
  s.groundY = ground;
  return s;
}

struct Scene {
  std::string name;
  NavMeshBakeSettings settings;
  std::vector<NavMeshObstacleBox> boxes;
};

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  scenes.push_back({"bare ground", Area(20, 20), {}});
  scenes.push_back({"a city of 4 x 4 blocks", Area(39, 39), Blocks(4, 12)});
  // 10.1 / 0.3 and 7.3 / 0.3 are no whole number of cells: the last column and row are partly off the ground.
  scenes.push_back({"a side of no whole number of cells", Area(10.1f, 7.3f), {Box(1, 1, 4, 3)}});
  scenes.push_back({"ground above zero", Area(15, 15, 3.7f), {Box(0, 0, 6, 4, 8, 0, 3.7f)}});
  scenes.push_back({"a turned box and one at the edge", Area(15, 15), {Box(2, -3, 8, 3, 6, 33), Box(14, 0, 4, 4)}});
  // A canopy above head height and a box sunk below the ground leave the ground walkable.
  scenes.push_back({"boxes out of reach", Area(12, 12), {Box(0, 0, 6, 6, 2, 0, 2.5f), Box(5, 5, 3, 3, 1, 0, -3)}});
  Scene fine{"finer cells", Area(16, 12), Blocks(2, 9)};
  fine.settings.cellSize = 0.2f;
  fine.settings.cellHeight = 0.1f;
  fine.settings.agentRadius = 0.5f;
  scenes.push_back(fine);
  // Tiles of 32 cells: a grid of 9 x 9, the last row and column partly off the ground, with
  // walls across the tiles' borders.
  Scene tiled{"a city in tiles", Area(39, 39), Blocks(4, 12)};
  tiled.settings.tileCells = 32;
  scenes.push_back(tiled);
  return scenes;
}

TEST(NavMeshBake, TheFilledGroundGivesTheBytesOfTheRasterisedGround) {
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    const Bytes plain = Bake(scene.settings, scene.boxes, kPlain);
    const Bytes filled = Bake(scene.settings, scene.boxes, kFilled);
    ASSERT_TRUE(plain.ok) << plain.error;
    ASSERT_TRUE(filled.ok) << filled.error;
    EXPECT_GT(filled.polygons, 0);
    EXPECT_EQ(filled.polygons, plain.polygons);
    EXPECT_TRUE(filled.data == plain.data) << filled.data.size() << " tiles against " << plain.data.size();
  }
}

TEST(NavMeshBake, ALargeAreaBakesInTilesThatTheThreadsDoNotChange) {
  NavMeshBakeSettings s = Area(39, 39);
  s.tileCells = 32;
  CachedNavBake one, four;
  std::string error;
  ASSERT_TRUE(BakeNavMeshData(s, Blocks(4, 12), one, error, {.cached = false, .threads = 1})) << error;
  ASSERT_TRUE(BakeNavMeshData(s, Blocks(4, 12), four, error, {.cached = false, .threads = 4})) << error;
  EXPECT_EQ(one.tiles.size(), 81u);
  EXPECT_FLOAT_EQ(one.tileSize, 32 * s.cellSize);
  EXPECT_TRUE(one == four);
  // The same streets as one tile bakes, cut at the tiles' borders into more polygons.
  const Bytes whole = Bake(Area(39, 39), Blocks(4, 12), kFilled);
  ASSERT_TRUE(whole.ok);
  EXPECT_EQ(whole.data.size(), 1u);
  EXPECT_GT(one.polygons, whole.polygons);
  s.tileCells = 8;
  EXPECT_FALSE(BakeNavMeshData(s, {}, one, error, kFilled));
  EXPECT_NE(error.find("tiles of 16 to 4096 cells"), std::string::npos) << error;
}

TEST(NavMeshBake, BuildingsCutTheMesh) {
  // Holes in the mesh: more polygons than the bare ground, so the table above compares bakes
  // that have some.
  const Bytes bare = Bake(Area(39, 39), {}, kFilled);
  const Bytes city = Bake(Area(39, 39), Blocks(4, 12), kFilled);
  ASSERT_TRUE(bare.ok && city.ok);
  EXPECT_GT(city.polygons, bare.polygons + 10);
}

TEST(NavMeshBake, TheMeshLiesOnTheGroundEverywhere) {
  // Heights come from the polygons alone: a raised ground, sampled all over its streets and
  // next to every wall, is found at its own height.
  Engine engine;
  Navigation nav;
  engine.AddModule(nav);
  const float ground = 3.7f;
  std::vector<NavMeshObstacleBox> boxes = Blocks(4, 12);
  for (NavMeshObstacleBox& b : boxes) b.center.y += ground;
  ASSERT_TRUE(NavMesh::Bake(Area(39, 39, ground), boxes));
  int found = 0;
  for (float x = -38.5f; x < 39; x += 1.1f) {
    for (float z = -38.5f; z < 39; z += 1.3f) {
      NavMeshHit hit;
      if (!NavMesh::SamplePosition({x, ground + 0.5f, z}, hit, 0.6f)) continue;
      ++found;
      ASSERT_NEAR(hit.position.y, ground, 1e-3f) << "at " << x << ", " << z;
    }
  }
  EXPECT_GT(found, 1000);
}

TEST(NavMeshBake, ASecondBakeOfTheSameInputsIsACopyOfTheFirst) {
  ClearNavBakeCache();
  const NavMeshBakeSettings s = Area(39, 39);
  const std::vector<NavMeshObstacleBox> boxes = Blocks(4, 12);
  const Bytes first = Bake(s, boxes, kCached);
  EXPECT_EQ(GetNavBakeCacheStats().misses, 1);
  const Bytes second = Bake(s, boxes, kCached);
  const NavBakeCacheStats stats = GetNavBakeCacheStats();
  EXPECT_EQ(stats.hits, 1);
  EXPECT_EQ(stats.misses, 1);
  EXPECT_EQ(stats.entries, 1);
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_EQ(second.polygons, first.polygons);
  EXPECT_TRUE(second.data == first.data);
  EXPECT_TRUE(second.data == Bake(s, boxes, kPlain).data);
  ClearNavBakeCache();
}

TEST(NavMeshBake, ACityThatDiffersInAnythingGetsItsOwnMesh) {
  const NavMeshBakeSettings base = Area(39, 39);
  const std::vector<NavMeshObstacleBox> boxes = Blocks(4, 12);
  struct Variant {
    std::string name;
    NavMeshBakeSettings settings;
    std::vector<NavMeshObstacleBox> boxes;
  };
  std::vector<Variant> variants;
  {
    Variant v{"one building moved by a metre", base, boxes};
    v.boxes[5].center.x += 1;
    variants.push_back(v);
  }
  {
    Variant v{"one building moved by the least a float can", base, boxes};
    v.boxes[5].center.z = std::nextafter(v.boxes[5].center.z, 1e9f);
    variants.push_back(v);
  }
  {
    Variant v{"one building fewer", base, boxes};
    v.boxes.pop_back();
    variants.push_back(v);
  }
  {
    Variant v{"one building taller on the same footprint", base, boxes};
    v.boxes[0].halfExtents.y += 1;
    variants.push_back(v);
  }
  variants.push_back({"the streets shifted", base, Blocks(4, 12, 2)});
  variants.push_back({"a larger area", Area(45, 39), boxes});
  {
    Variant v{"another agent radius", base, boxes};
    v.settings.agentRadius = 0.6f;
    variants.push_back(v);
  }
  {
    Variant v{"other cells", base, boxes};
    v.settings.cellSize = 0.35f;
    variants.push_back(v);
  }
  ClearNavBakeCache();
  const Bytes first = Bake(base, boxes, kCached);
  ASSERT_TRUE(first.ok);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const NavBakeCacheStats before = GetNavBakeCacheStats();
    const Bytes cached = Bake(v.settings, v.boxes, kCached);
    const Bytes fresh = Bake(v.settings, v.boxes, kPlain);
    ASSERT_TRUE(cached.ok && fresh.ok);
    EXPECT_EQ(GetNavBakeCacheStats().misses, before.misses + 1) << "found in the cache";
    EXPECT_TRUE(cached.data == fresh.data);
    EXPECT_EQ(cached.polygons, fresh.polygons);
  }
  // The base, baked again after all of them, is still its own (or baked afresh once evicted).
  const Bytes again = Bake(base, boxes, kCached);
  EXPECT_TRUE(again.data == first.data);
  EXPECT_LE(GetNavBakeCacheStats().entries, kNavBakeCacheEntries);
  ClearNavBakeCache();
}

TEST(NavMeshBake, AFailedBakeIsNotKept) {
  ClearNavBakeCache();
  NavMeshBakeSettings s = Area(10, 10);
  s.cellSize = 0;  // unusable
  for (int i = 0; i < 2; ++i) {
    const Bytes b = Bake(s, {}, kCached);
    EXPECT_FALSE(b.ok);
    EXPECT_FALSE(b.error.empty());
  }
  // Nothing walkable: the whole area under one building.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(Bake(Area(10, 10), {Box(0, 0, 30, 30)}, kCached).ok);
  const NavBakeCacheStats stats = GetNavBakeCacheStats();
  EXPECT_EQ(stats.hits, 0);
  EXPECT_EQ(stats.entries, 0);
  ClearNavBakeCache();
}

}  // namespace
}  // namespace engine
