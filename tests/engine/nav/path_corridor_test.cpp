// The path corridor against Detour's own on a mesh made by hand: level ground, a ramp up to a
// raised platform, and a polygon whose outline is level but whose middle rises. Every step must
// land where Detour's corridor puts it, to the bit, with the same polygons in the same order.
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
#include <vector>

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

}  // namespace
}  // namespace engine
