/*
 * Builds a Detour mesh by one of two routes, chosen by the bake's tile size. Without a positive
 * size, the sole tile initialises the mesh; otherwise a first pass over the tiles sizes the grid
 * and a second adds them. Every failure frees the mesh and sets the error.
 */
#include "engine/nav/nav_mesh_load.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

dtNavMesh* LoadNavMesh(const CachedNavBake& baked, std::string& error) {
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    error = "no memory for the mesh";
    return nullptr;
  }
  auto copy = [](const std::vector<unsigned char>& tile) {
    // Must come from dtAlloc, since DT_TILE_FREE_DATA makes the mesh release it with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (data) std::memcpy(data, tile.data(), tile.size());
    return data;
  };
  if (baked.tileSize <= 0) {
    // One tile spans the mesh: Detour sizes the grid from it.
    unsigned char* data = baked.tiles.size() == 1 ? copy(baked.tiles[0]) : nullptr;
    // With no tile or several, data is null and the test stops before reading tiles[0].
    if (!data || dtStatusFailed(mesh->init(data, static_cast<int>(baked.tiles[0].size()), DT_TILE_FREE_DATA))) {
      dtFree(data);  // a mesh that failed to take its tile does not own it
      dtFreeNavMesh(mesh);
      error = "Detour could not load the mesh";
      return nullptr;
    }
    return mesh;
  }
  dtNavMeshParams params{};
  dtVcopy(params.orig, baked.origin);
  params.tileWidth = params.tileHeight = baked.tileSize;
  int polys = 1, tiles = 1;
  for (const std::vector<unsigned char>& t : baked.tiles) {
    dtMeshHeader h;
    if (t.size() < sizeof h) continue;  // refused below by addTile
    std::memcpy(&h, t.data(), sizeof h);
    polys = std::max(polys, h.polyCount);
  }
  while (tiles < static_cast<int>(baked.tiles.size())) tiles <<= 1;
  // Rounded up to a power of two: 5 tiles give 8.
  params.maxTiles = tiles;
  params.maxPolys = polys;
  if (dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    error = "Detour could not make a mesh of " + std::to_string(baked.tiles.size()) + " tiles";
    return nullptr;
  }
  for (const std::vector<unsigned char>& t : baked.tiles) {
    unsigned char* data = copy(t);
    // Tiles already added belong to the mesh and go with it; only the refused copy is freed
    // separately.
    if (!data || dtStatusFailed(mesh->addTile(data, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      dtFreeNavMesh(mesh);
      error = "Detour could not load a tile of the mesh";
      return nullptr;
    }
  }
  return mesh;
}

}  // namespace engine
