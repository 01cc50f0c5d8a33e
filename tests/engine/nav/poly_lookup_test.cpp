// The lookup that tries an expected polygon first must answer exactly as Detour's
// findNearestPoly does, whatever it is told to expect: the right polygon, a neighbour, a far
// one, nothing, or a reference that names no polygon of this mesh.
#include "engine/nav/poly_lookup.h"

#include <DetourNavMeshBuilder.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/baked_blocks.h"

namespace engine {
namespace {

class PolyLookupTest : public BakedBlocks {
 protected:
  /// Detour's own answer and ours from `hint` agree: the same polygon, the same point to the bit.
  ::testing::AssertionResult Agrees(const float* c, const float* ext, dtPolyRef hint, const dtQueryFilter& f) {
    float theirs[3] = {-1, -1, -1}, ours[3] = {-1, -1, -1};
    dtPolyRef want = 0;
    query->findNearestPoly(c, ext, &f, &want, theirs);
    const dtPolyRef got = FindNearestPolyFrom(*query, f, hint, c, ext, ours);
    if (got != want)
      return ::testing::AssertionFailure() << "polygon " << got << ", Detour " << want << " at (" << c[0] << ", "
                                           << c[1] << ", " << c[2] << ") from hint " << hint;
    if (want && std::memcmp(ours, theirs, sizeof ours) != 0)
      return ::testing::AssertionFailure()
             << "point (" << ours[0] << ", " << ours[1] << ", " << ours[2] << "), Detour (" << theirs[0] << ", "
             << theirs[1] << ", " << theirs[2] << ")";
    return ::testing::AssertionSuccess();
  }

  /// The hints tried for a point: none, its own polygon and each neighbour, a far polygon,
  /// and references this mesh does not hold.
  std::vector<dtPolyRef> Hints(dtPolyRef own) const {
    std::vector<dtPolyRef> h = {0, AllPolys().front(), AllPolys().back(), 0xdeadbeefu, own | 0xffffu};
    if (own) {
      h.push_back(own);
      for (dtPolyRef n : Neighbours(own)) h.push_back(n);
    }
    return h;
  }
};

TEST_F(PolyLookupTest, AgreesWithDetourFromAnyHint) {
  const float ext[3] = {4, 4, 4};
  // Heights: on the ground, a little above and below it (within the climb), and well above it.
  for (float y : {0.0f, 0.35f, -0.3f, 1.7f, 3.5f}) {
    // A grid across the square and past its sides, off the cell lines so that no point sits
    // on an edge two polygons share.
    for (float x = -23.13f; x < 23; x += 0.91f)
      for (float z = -23.07f; z < 23; z += 0.87f) {
        const float c[3] = {x, y, z};
        dtPolyRef own = 0;
        float p[3];
        query->findNearestPoly(c, ext, &filter, &own, p);
        for (dtPolyRef hint : Hints(own)) ASSERT_TRUE(Agrees(c, ext, hint, filter));
      }
  }
}

TEST_F(PolyLookupTest, TheSearchBoxAndTheFilterStillHold) {
  struct Case {
    std::string name;
    float point[3];
    float ext[3];
    unsigned short excludeFlags;
  };
  const std::vector<Case> cases = {
      {"a point in a block, farther from the street than the box reaches", {12, 0, 12}, {1, 1, 1}, 0},
      {"a point off the square", {60, 0, 60}, {4, 4, 4}, 0},
      {"a point high above the street, beyond the box", {0, 9, 6}, {4, 4, 4}, 0},
      {"a street point, every polygon filtered out", {0, 0, 6}, {4, 4, 4}, 0xffff},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dtQueryFilter f;
    f.setExcludeFlags(k.excludeFlags);
    dtPolyRef own = 0;
    float p[3];
    query->findNearestPoly(k.point, k.ext, &f, &own, p);
    EXPECT_EQ(own, 0u) << "the case must have no answer";
    // Hinted with the polygon under the point's street neighbour, the lookup finds nothing too.
    for (dtPolyRef hint : Hints(PolyAt(0, 6))) EXPECT_TRUE(Agrees(k.point, k.ext, hint, f));
  }
}

// Two squares side by side, not joined: one on the ground, one a ledge 2.5 m up. A point high
// over the ground square is nearer the ledge, and Detour says so: standing over a polygon wins
// only within the climb.
//   P0: x 0..4 at y 0      P1: x 4..8 at y 2.5      (z 0..4 both)
TEST(PolyLookupLevels, StandingOverAPolygonWinsOnlyWithinTheClimb) {
  constexpr unsigned short kNone = 0xffff;
  const unsigned short verts[] = {0, 0, 0, 8, 0, 0, 8, 0, 8, 0, 0, 8, 8, 25, 0, 16, 25, 0, 16, 25, 8, 8, 25, 8};
  const unsigned short polys[] = {0, 3, 2, 1, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                  4, 7, 6, 5, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  const unsigned short flags[] = {1, 1};
  const unsigned char areas[] = {0, 0};
  // The ledge's detail mesh has a middle vertex (Detour keeps no detail vertices at all otherwise).
  const float detailVerts[] = {0, 0,    0, 0, 0,    4, 4, 0,    4, 4, 0,    0,  //
                               4, 2.5f, 0, 4, 2.5f, 4, 8, 2.5f, 4, 8, 2.5f, 0, 6, 2.5f, 2};
  const unsigned int detailMeshes[] = {0, 4, 0, 2, 4, 5, 2, 4};
  // Each triangle's fourth byte marks which of its edges lie on the polygon's outline.
  const unsigned char detailTris[] = {0, 1, 2, 5, 0, 2, 3, 20, 0, 1, 4, 1, 1, 2, 4, 1, 2, 3, 4, 1, 3, 0, 4, 1};
  dtNavMeshCreateParams p{};
  p.verts = verts;
  p.vertCount = 8;
  p.polys = polys;
  p.polyFlags = flags;
  p.polyAreas = areas;
  p.polyCount = 2;
  p.nvp = 6;
  p.detailMeshes = detailMeshes;
  p.detailVerts = detailVerts;
  p.detailVertsCount = 9;
  p.detailTris = detailTris;
  p.detailTriCount = 6;
  p.walkableHeight = 1.8f;
  p.walkableRadius = 0.4f;
  p.walkableClimb = 0.4f;
  p.bmax[0] = 8;
  p.bmax[1] = 4;
  p.bmax[2] = 4;
  p.cs = 0.5f;
  p.ch = 0.1f;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  ASSERT_TRUE(dtCreateNavMeshData(&p, &data, &size));
  dtNavMesh* mesh = dtAllocNavMesh();
  ASSERT_TRUE(dtStatusSucceed(mesh->init(data, size, DT_TILE_FREE_DATA)));
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  ASSERT_TRUE(dtStatusSucceed(query->init(mesh, 64)));
  const dtPolyRef ground = mesh->getPolyRefBase(static_cast<const dtNavMesh*>(mesh)->getTile(0));
  const dtPolyRef ledge = ground | 1u;
  dtQueryFilter filter;
  const float ext[3] = {4, 4, 4};
  struct Case {
    const char* name;
    float point[3];
    dtPolyRef want;
  };
  const Case cases[] = {
      {"on the ground square", {3.5f, 0.2f, 2}, ground},
      {"high over the ground square, beside the ledge", {3.5f, 3, 2}, ledge},
      {"on the ledge", {4.5f, 2.6f, 2}, ledge},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dtPolyRef detour = 0;
    float theirs[3], ours[3];
    query->findNearestPoly(k.point, ext, &filter, &detour, theirs);
    ASSERT_EQ(detour, k.want) << "the case must mean what it says";
    for (dtPolyRef hint : {dtPolyRef{0}, ground, ledge}) {
      EXPECT_EQ(FindNearestPolyFrom(*query, filter, hint, k.point, ext, ours), k.want) << "from hint " << hint;
      EXPECT_EQ(std::memcmp(ours, theirs, sizeof ours), 0) << "from hint " << hint;
    }
  }
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

}  // namespace
}  // namespace engine
