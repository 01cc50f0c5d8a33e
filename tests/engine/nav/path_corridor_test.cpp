// The path corridor against Detour's own on a mesh made by hand (level ground, a ramp up to a
// raised platform, and a polygon whose outline is level but whose middle rises) and on a small
// baked city. Every step must land where Detour's corridor puts it, to the bit, with the same
// polygons in the same order and the same corners.
#include "engine/nav/path_corridor.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_bake.h"
#include "engine/nav/nav_mesh_load.h"

namespace engine {
namespace {

constexpr int kMaxPath = 64;
constexpr unsigned short kNone = 0xffff;

// Cells of 0.5 m across and 0.1 m up. Seen from above (x right, z up the page):
//   z 8 +-------+
//       |  P3   |          P3: outline at 0, its middle raised to 0.3 m
//   z 4 +-------+-------+-------+
//       |  P0   |  P1   |  P2   |   P0 ground at 0, P1 a ramp from 0 to 1 m, P2 a platform at 1 m
//   z 0 +-------+-------+-------+
//      x 0     x 4     x 8     x 12
class PathCorridorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Build(0, mesh, query);
    ASSERT_TRUE(mesh && query);
    ASSERT_TRUE(theirs.init(kMaxPath));
  }
  void TearDown() override {
    for (dtNavMeshQuery* q : {query, query2}) dtFreeNavMeshQuery(q);
    for (dtNavMesh* m : {mesh, mesh2}) dtFreeNavMesh(m);
  }

  /// The mesh drawn above, raised by `lift` metres.
  static void Build(float lift, dtNavMesh*& outMesh, dtNavMeshQuery*& outQuery) {
    const unsigned short verts[] = {
        0,  0,  0,  8,  0,  0,  8, 0, 8, 0, 0, 8,  // v0..v3: P0's corners
        16, 10, 0,  16, 10, 8,                     // v4, v5: the ramp's top
        24, 10, 0,  24, 10, 8,                     // v6, v7: the platform's far side
        8,  0,  16, 0,  0,  16,                    // v8, v9: P3's far side
    };
    // Clockwise seen from above, as Recast winds them; then the neighbour across each edge.
    const unsigned short polys[] = {
        0, 3, 2, 1, kNone, kNone, kNone, 3,     1,     kNone, kNone, kNone,  // P0
        1, 2, 5, 4, kNone, kNone, 0,     kNone, 2,     kNone, kNone, kNone,  // P1
        4, 5, 7, 6, kNone, kNone, 1,     kNone, kNone, kNone, kNone, kNone,  // P2
        3, 9, 8, 2, kNone, kNone, kNone, kNone, kNone, 0,     kNone, kNone,  // P3
    };
    const unsigned short flags[] = {1, 1, 1, 1};
    const unsigned char areas[] = {0, 0, 0, 0};
    // Each polygon's detail vertices start with its own corners; P3 has one more, raised.
    float detailVerts[] = {
        0, 0, 0, 0, 0, 4, 4,  0, 4, 4,  0, 0,              // P0
        4, 0, 0, 4, 0, 4, 8,  1, 4, 8,  1, 0,              // P1
        8, 1, 0, 8, 1, 4, 12, 1, 4, 12, 1, 0,              // P2
        0, 0, 4, 0, 0, 8, 4,  0, 8, 4,  0, 4, 2, 0.3f, 6,  // P3 and its raised middle
    };
    for (int i = 1; i < 17 * 3; i += 3) detailVerts[i] += lift;
    const unsigned int detailMeshes[] = {0, 4, 0, 2, 4, 4, 2, 2, 8, 4, 4, 2, 12, 5, 6, 4};
    const unsigned char detailTris[] = {
        0, 1, 2, 0, 0, 2, 3, 0,                          // P0
        0, 1, 2, 0, 0, 2, 3, 0,                          // P1
        0, 1, 2, 0, 0, 2, 3, 0,                          // P2
        0, 1, 4, 0, 1, 2, 4, 0, 2, 3, 4, 0, 3, 0, 4, 0,  // P3
    };
    dtNavMeshCreateParams p{};
    p.verts = verts;
    p.vertCount = 10;
    p.polys = polys;
    p.polyFlags = flags;
    p.polyAreas = areas;
    p.polyCount = 4;
    p.nvp = 6;
    p.detailMeshes = detailMeshes;
    p.detailVerts = detailVerts;
    p.detailVertsCount = 17;
    p.detailTris = detailTris;
    p.detailTriCount = 10;
    p.walkableHeight = 1.8f;
    p.walkableRadius = 0.4f;
    p.walkableClimb = 0.4f;
    p.bmin[0] = p.bmin[2] = 0;
    p.bmin[1] = lift;
    p.bmax[0] = 12;
    p.bmax[1] = lift + 2;
    p.bmax[2] = 8;
    p.cs = 0.5f;
    p.ch = 0.1f;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    outMesh = nullptr;
    outQuery = nullptr;
    if (!dtCreateNavMeshData(&p, &data, &size)) return;
    dtNavMesh* m = dtAllocNavMesh();
    if (dtStatusFailed(m->init(data, size, DT_TILE_FREE_DATA))) {
      dtFree(data);
      dtFreeNavMesh(m);
      return;
    }
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    q->init(m, 256);
    outMesh = m;
    outQuery = q;
  }

  dtPolyRef Ref(int poly) const {
    return mesh->getPolyRefBase(static_cast<const dtNavMesh*>(mesh)->getTile(0)) | static_cast<dtPolyRef>(poly);
  }

  void ResetBoth(int poly, const float* at) {
    ours.Reset(Ref(poly), at);
    theirs.reset(Ref(poly), at);
  }
  void SetBoth(const float* target, const std::vector<dtPolyRef>& path) {
    ours.SetCorridor(target, path.data(), static_cast<int>(path.size()));
    theirs.setCorridor(target, path.data(), static_cast<int>(path.size()));
  }
  /// Moves both by (dx, dz) from where ours stands, as the navigation module steps an agent.
  void StepBoth(float dx, float dz) {
    const float* p = ours.pos();
    const float to[3] = {p[0] + dx, p[1], p[2] + dz};
    ours.MovePosition(to, *query, filter);
    theirs.movePosition(to, query, &filter);
  }
  static bool SameBits(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }
  /// Position, path and corners agree to the bit.
  ::testing::AssertionResult Agree() {
    if (!SameBits(ours.pos(), theirs.getPos(), 3))
      return ::testing::AssertionFailure()
             << "at (" << ours.pos()[0] << ", " << ours.pos()[1] << ", " << ours.pos()[2] << "), Detour at ("
             << theirs.getPos()[0] << ", " << theirs.getPos()[1] << ", " << theirs.getPos()[2] << ")";
    if (ours.pathCount() != theirs.getPathCount() ||
        !std::equal(ours.path(), ours.path() + ours.pathCount(), theirs.getPath()))
      return ::testing::AssertionFailure()
             << "the corridors differ: " << ours.pathCount() << " polygons, Detour " << theirs.getPathCount();
    float ac[4 * 3], bc[4 * 3];
    unsigned char af[4], bf[4];
    dtPolyRef ap[4], bp[4];
    const int an = ours.FindCorners(ac, af, ap, 4, *query);
    const int bn = theirs.findCorners(bc, bf, bp, 4, query, &filter);
    if (an != bn || !SameBits(ac, bc, 3 * an) || std::memcmp(af, bf, static_cast<std::size_t>(an)) != 0 ||
        !std::equal(ap, ap + an, bp))
      return ::testing::AssertionFailure() << "the corners differ: " << an << ", Detour " << bn;
    return ::testing::AssertionSuccess();
  }

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtNavMesh* mesh2 = nullptr;  // a second mesh, for the tests that rebuild
  dtNavMeshQuery* query2 = nullptr;
  dtQueryFilter filter;
  PathCorridor ours{kMaxPath};
  dtPathCorridor theirs;
};

TEST_F(PathCorridorTest, ClimbsTheRampOntoThePlatformAtTheMeshHeight) {
  const float start[3] = {1, 0, 2};
  const float goal[3] = {11, 1, 2};
  ResetBoth(0, start);
  SetBoth(goal, {Ref(0), Ref(1), Ref(2)});
  for (int i = 0; i < 95; ++i) {
    StepBoth(0.1f, 0);
    ASSERT_TRUE(Agree()) << "step " << i;
    const float x = ours.pos()[0];
    const float expected = x <= 4 ? 0.0f : x >= 8 ? 1.0f : (x - 4) / 4;
    ASSERT_NEAR(ours.pos()[1], expected, 1e-4f) << "at x " << x;
  }
  EXPECT_EQ(ours.firstPoly(), Ref(2)) << "on the platform";
  EXPECT_EQ(ours.pathCount(), 1);
}

TEST_F(PathCorridorTest, ALevelOutlineWithARaisedMiddleIsNotLevel) {
  const float start[3] = {2, 0, 3};
  ResetBoth(0, start);
  // Into P3 and on toward its raised middle (2, 0.3, 6).
  for (int i = 0; i < 30; ++i) {
    StepBoth(0, 0.1f);
    ASSERT_TRUE(Agree()) << "step " << i;
  }
  EXPECT_EQ(ours.firstPoly(), Ref(3));
  EXPECT_NEAR(ours.pos()[2], 6.0f, 1e-4f);
  EXPECT_NEAR(ours.pos()[1], 0.3f, 1e-4f) << "on the rise, not on the outline's height";
}

TEST_F(PathCorridorTest, AStepInsideTheFirstPolygonDropsALoopAsDetourDoes) {
  const float start[3] = {1, 0, 1};
  const float goal[3] = {2, 0, 7};
  ResetBoth(0, start);
  // A corridor that leaves P0 and comes back to it before going on into P3.
  SetBoth(goal, {Ref(0), Ref(1), Ref(0), Ref(3)});
  ASSERT_TRUE(Agree());
  StepBoth(0.05f, 0.05f);
  ASSERT_TRUE(Agree());
  EXPECT_EQ(ours.pathCount(), 2);
}

TEST_F(PathCorridorTest, WanderingStepsAgreeWithDetoursCorridor) {
  // Steps of every size the module takes, from a slow walk to a long push: inside a polygon,
  // across one edge, across two (a deeper search), and into the walls at the mesh's rim.
  struct Walk {
    float step;
    std::uint32_t seed;
  };
  const Walk walks[] = {{0.03f, 1}, {0.2f, 2}, {0.6f, 3}, {1.5f, 4}, {4.5f, 5}};
  for (const Walk& w : walks) {
    const float start[3] = {2, 0, 2};
    ResetBoth(0, start);
    const float goal[3] = {11, 1, 3};
    SetBoth(goal, {Ref(0), Ref(1), Ref(2)});
    std::uint32_t s = w.seed * 2654435761u + 1;
    for (int i = 0; i < 400; ++i) {
      s = s * 1664525u + 1013904223u;
      const float angle = static_cast<float>(s >> 8) * (6.2831853f / 16777216.0f);
      StepBoth(std::cos(angle) * w.step, std::sin(angle) * w.step);
      ASSERT_TRUE(Agree()) << "steps of " << w.step << " m, step " << i;
    }
  }
}

TEST_F(PathCorridorTest, AResetForgetsThePolygonItRead) {
  // A rebuilt mesh gives its polygons the same references: after the reset that comes with the
  // new mesh, the corridor must read P0 again, now 2 m higher, instead of trusting its old height.
  const float low[3] = {2, 0, 2};
  ours.Reset(Ref(0), low);
  const float to[3] = {2.1f, 0, 2};
  ours.MovePosition(to, *query, filter);
  ASSERT_FLOAT_EQ(ours.pos()[1], 0.0f);
  Build(2, mesh2, query2);
  ASSERT_TRUE(mesh2 && query2);
  ASSERT_EQ(mesh2->getPolyRefBase(static_cast<const dtNavMesh*>(mesh2)->getTile(0)),
            mesh->getPolyRefBase(static_cast<const dtNavMesh*>(mesh)->getTile(0)));
  const float high[3] = {2.1f, 2, 2};
  ours.Reset(Ref(0), high);
  const float next[3] = {2.2f, 2, 2};
  ours.MovePosition(next, *query2, filter);
  EXPECT_FLOAT_EQ(ours.pos()[1], 2.0f);
}

// A small baked city: 3 x 3 blocks of 10 m with 6 m streets, some buildings turned, so that
// corridors run through many polygons, round corners and along uneven portals.
class PathCorridorCityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NavMeshBakeSettings settings;
    settings.boundsMin = {-27, 0, -27};
    settings.boundsMax = {27, 0, 27};
    std::vector<NavMeshObstacleBox> boxes;
    const float yaws[] = {0, 20, 0, 45, 0, 10, 0, 0, 30};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        boxes.push_back({{-16.0f + 16.0f * i, 4, -16.0f + 16.0f * j}, {4, 4, 4}, yaws[i * 3 + j]});
    CachedNavBake baked;
    std::string error;
    ASSERT_TRUE(BakeNavMeshData(settings, boxes, baked, error, {.cached = false})) << error;
    mesh = LoadNavMesh(baked, error);
    ASSERT_TRUE(mesh) << error;
    query = dtAllocNavMeshQuery();
    ASSERT_TRUE(dtStatusSucceed(query->init(mesh, 2048)));
    ASSERT_TRUE(theirs.init(kMaxPath));
    ASSERT_GT(baked.polygons, 30) << "enough polygons for long corridors";
  }
  void TearDown() override {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  /// The nearest mesh point to (x, z) and its polygon.
  dtPolyRef Nearest(float x, float z, float* at) const {
    const float c[3] = {x, 0, z}, ext[3] = {2, 2, 2};
    dtPolyRef ref = 0;
    query->findNearestPoly(c, ext, &filter, &ref, at);
    return ref;
  }
  /// Both corridors start afresh where the mesh is nearest (x, z).
  void StandAt(float x, float z) {
    float start[3];
    const dtPolyRef ref = Nearest(x, z, start);
    ASSERT_NE(ref, 0u);
    ours.Reset(ref, start);
    theirs.reset(ref, start);
  }
  /// Both corridors lead from where ours stands to (x, z).
  void Head(float x, float z) {
    float goal[3];
    const dtPolyRef to = Nearest(x, z, goal);
    ASSERT_NE(to, 0u);
    dtPolyRef path[kMaxPath];
    int n = 0;
    query->findPath(ours.firstPoly(), to, ours.pos(), goal, &filter, path, &n, kMaxPath);
    ASSERT_GT(n, 0);
    ours.SetCorridor(goal, path, n);
    theirs.setCorridor(goal, path, n);
  }
  /// Walks both `steps` frames toward ours' first corner, pushed aside a little each frame as a
  /// crowd pushes; checks they agree after every step.
  ::testing::AssertionResult Walk(int steps, float speed, std::uint32_t seed) {
    arrived = false;
    std::uint32_t s = seed;
    for (int i = 0; i < steps; ++i) {
      float c[4 * 3];
      unsigned char f[4];
      dtPolyRef r[4];
      const int n = ours.FindCorners(c, f, r, 4, *query);
      if (n == 0) {
        arrived = true;
        return ::testing::AssertionSuccess();
      }
      const float* p = ours.pos();
      const float dx = c[0] - p[0], dz = c[2] - p[2];
      const float d = std::sqrt(dx * dx + dz * dz);
      s = s * 1664525u + 1013904223u;
      const float side = (static_cast<float>(s >> 8) / 16777216.0f - 0.5f) * speed;
      const float k = d > speed ? speed / d : 1.0f;
      const float to[3] = {p[0] + dx * k - dz / std::max(d, 1e-3f) * side, p[1],
                           p[2] + dz * k + dx / std::max(d, 1e-3f) * side};
      ours.MovePosition(to, *query, filter);
      theirs.movePosition(to, query, &filter);
      if (std::memcmp(ours.pos(), theirs.getPos(), sizeof(float) * 3) != 0)
        return ::testing::AssertionFailure() << "step " << i << ": the positions differ";
      if (ours.pathCount() != theirs.getPathCount() ||
          !std::equal(ours.path(), ours.path() + ours.pathCount(), theirs.getPath()))
        return ::testing::AssertionFailure() << "step " << i << ": the corridors differ";
      float bc[4 * 3];
      unsigned char bf[4];
      dtPolyRef bp[4];
      const int an = ours.FindCorners(c, f, r, 4, *query);
      const int bn = theirs.findCorners(bc, bf, bp, 4, query, &filter);
      if (an != bn || std::memcmp(c, bc, sizeof(float) * 3 * static_cast<std::size_t>(an)) != 0 ||
          std::memcmp(f, bf, static_cast<std::size_t>(an)) != 0 || !std::equal(r, r + an, bp))
        return ::testing::AssertionFailure() << "step " << i << ": the corners differ (" << an << ", Detour " << bn
                                             << ") at (" << p[0] << ", " << p[2] << ")";
    }
    return ::testing::AssertionSuccess();
  }

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  PathCorridor ours{kMaxPath};
  dtPathCorridor theirs;
  bool arrived = false;  // the last walk ended at its target
};

TEST_F(PathCorridorCityTest, WalksAcrossTheCityAgreeWithDetoursCorridor) {
  // Corner to corner, along a street, round one block, and short hops; slow and fast steps.
  struct Trip {
    float fromX, fromZ, toX, toZ, speed;
  };
  const Trip trips[] = {
      {-25, -25, 25, 25, 0.15f}, {25, -25, -25, 25, 0.4f}, {-24, 0, 24, 0, 0.25f},
      {-8, -24, 8, 24, 0.6f},    {0, -8, 0, 8, 0.1f},      {-24, 24, -8, -8, 1.2f},
  };
  for (const Trip& t : trips) {
    ASSERT_NO_FATAL_FAILURE(StandAt(t.fromX, t.fromZ));
    Head(t.toX, t.toZ);
    EXPECT_TRUE(Walk(600, t.speed, static_cast<std::uint32_t>(&t - trips) + 1))
        << "from (" << t.fromX << ", " << t.fromZ << ") to (" << t.toX << ", " << t.toZ << ")";
    EXPECT_TRUE(arrived) << "to (" << t.toX << ", " << t.toZ << ")";
  }
}

TEST_F(PathCorridorCityTest, ACorridorReplacedOnTheWayGivesTheNewCorners) {
  // Half way along one path the agent is sent elsewhere, then back: the corners must come from
  // the corridor it holds now, never from the portals of the one before.
  ASSERT_NO_FATAL_FAILURE(StandAt(-25, -25));
  const float goals[][2] = {{25, 25}, {-25, 25}, {25, -25}, {0, 24}, {-24, -24}};
  std::uint32_t seed = 3;
  for (const auto& g : goals) {
    Head(g[0], g[1]);
    ASSERT_TRUE(Walk(60, 0.3f, seed++)) << "toward (" << g[0] << ", " << g[1] << ")";
  }
}

TEST_F(PathCorridorCityTest, ATargetMovedInItsPolygonOrBackAlongTheWayGivesTheNewCorners) {
  // A refreshed target keeps the start of the path: a corridor cut short must turn where the
  // shorter one turns, and the corners must end at the new target, not at the old one.
  ASSERT_NO_FATAL_FAILURE(StandAt(-25, -25));
  Head(25, 25);
  ASSERT_TRUE(Walk(40, 0.3f, 7)) << "toward the first target";
  // Cut after a polygon half way along, with the target in it.
  const int cut = std::max(1, ours.pathCount() / 2);
  std::vector<dtPolyRef> kept(ours.path(), ours.path() + cut);
  float goal[3];
  ASSERT_TRUE(dtStatusSucceed(query->closestPointOnPoly(kept.back(), ours.pos(), goal, nullptr)));
  ours.SetCorridor(goal, kept.data(), cut);
  theirs.setCorridor(goal, kept.data(), cut);
  ASSERT_TRUE(Walk(600, 0.3f, 8)) << "toward the target on the way";
  EXPECT_TRUE(arrived);
  // On again, and the target moves within its polygon on the way.
  float a[3], b[3];
  ASSERT_EQ(Nearest(25, 25, a), Nearest(23.5f, 24.5f, b)) << "both targets in one polygon";
  Head(25, 25);
  ASSERT_TRUE(Walk(40, 0.3f, 9)) << "toward the first target again";
  Head(23.5f, 24.5f);
  EXPECT_TRUE(Walk(600, 0.3f, 10)) << "toward the moved target";
  EXPECT_TRUE(arrived);
}

}  // namespace
}  // namespace engine
