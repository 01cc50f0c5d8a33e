// A small city baked by the navigation module, for tests that reach below it: a 40 x 40 m
// square with a grid of blocks, and a Detour query of the test's own on the baked mesh to find
// polygons, their neighbours and points inside them.
#pragma once

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/nav/navigation.h"

class BakedBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::NavMeshBakeSettings settings;
    settings.boundsMin = {-20, 0, -20};
    settings.boundsMax = {20, 0, 20};
    std::vector<engine::NavMeshObstacleBox> blocks;
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j) {
        engine::NavMeshObstacleBox b;
        b.center = {i * 12.0f, 3, j * 12.0f};
        b.halfExtents = {3, 3, 3};
        blocks.push_back(b);
      }
    ASSERT_TRUE(nav.Bake(settings, blocks));
    mesh = nav.detourMesh();
    query = dtAllocNavMeshQuery();
    ASSERT_TRUE(query && dtStatusSucceed(query->init(mesh, 2048)));
  }
  void TearDown() override { dtFreeNavMeshQuery(query); }

  /// Whether (x, z) lies inside a block's footprint.
  static bool InsideBlock(float x, float z) {
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        if (std::abs(x - i * 12.0f) < 3 && std::abs(z - j * 12.0f) < 3) return true;
    return false;
  }

  /// The polygon under (x, z), as Detour finds it (0: none within reach).
  dtPolyRef PolyAt(float x, float z) const {
    const float c[3] = {x, 0, z}, ext[3] = {1, 1, 1};
    float p[3];
    dtPolyRef ref = 0;
    query->findNearestPoly(c, ext, &filter, &ref, p);
    return ref;
  }

  /// The polygons across the edges of `ref`.
  std::vector<dtPolyRef> Neighbours(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    std::vector<dtPolyRef> out;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly))) return out;
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
      if (tile->links[k].ref) out.push_back(tile->links[k].ref);
    return out;
  }

  bool Linked(dtPolyRef a, dtPolyRef b) const {
    const std::vector<dtPolyRef> n = Neighbours(a);
    return std::find(n.begin(), n.end(), b) != n.end();
  }

  /// The centre of a polygon's outline, at the mesh's height there.
  void Centre(dtPolyRef ref, float* out) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(dtStatusSucceed(mesh->getTileAndPolyByRef(ref, &tile, &poly)));
    dtVset(out, 0, 0, 0);
    for (int i = 0; i < poly->vertCount; ++i) dtVadd(out, out, &tile->verts[poly->verts[i] * 3]);
    dtVscale(out, out, 1.0f / static_cast<float>(poly->vertCount));
    float h = 0;
    ASSERT_TRUE(dtStatusSucceed(query->getPolyHeight(ref, out, &h)));
    out[1] = h;
  }

  /// Every polygon of the mesh.
  std::vector<dtPolyRef> AllPolys() const {
    std::vector<dtPolyRef> out;
    const dtMeshTile* tile = mesh->getTile(0);
    for (int i = 0; i < tile->header->polyCount; ++i)
      out.push_back(mesh->getPolyRefBase(tile) | static_cast<dtPolyRef>(i));
    return out;
  }

  engine::Navigation nav;
  const dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
};
