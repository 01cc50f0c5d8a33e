// A navigation mesh read back from the data folder. Input starting with the stored file's magic
// is read as a whole file (the key it names is the one asked for, so that the checks past the
// key are reached); any other input is taken as a bare tile. A stored mesh may be a grid of tiles. Whatever is accepted
// must be a mesh Detour can load and search without touching a byte outside it (AddressSanitizer says when it does),
// and a refusal always says why in printable text.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/nav_bake_store.h"
#include "engine/nav/nav_mesh_load.h"
#include "engine/nav/nav_tile_check.h"

namespace {

void RefuseSaysWhy(const std::string& why) {
  if (why.empty()) std::abort();
  for (unsigned char c : why)
    if (c < 0x20 || c >= 0x7f) std::abort();
}

/// Loads a sound mesh into Detour and walks it the way agents do, from the first tile's corner
/// to the last one's.
void Search(const engine::CachedNavBake& bake) {
  std::string error;
  dtNavMesh* mesh = engine::LoadNavMesh(bake, error);
  if (!mesh) return RefuseSaysWhy(error);
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (dtStatusSucceed(query->init(mesh, 256))) {
    dtMeshHeader first, last;
    std::memcpy(&first, bake.tiles.front().data(), sizeof first);
    std::memcpy(&last, bake.tiles.back().data(), sizeof last);
    const float lo[3] = {first.bmin[0], first.bmin[1], first.bmin[2]};
    const float hi[3] = {last.bmax[0], last.bmax[1], last.bmax[2]};
    const float extents[3] = {2, 4, 2};
    dtQueryFilter filter;
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    query->findNearestPoly(lo, extents, &filter, &a, pa);
    query->findNearestPoly(hi, extents, &filter, &b, pb);
    if (a && b) {
      dtPolyRef path[64];
      int n = 0;
      query->findPath(a, b, pa, pb, &filter, path, &n, 64);
      float straight[3 * 16];
      int corners = 0;
      if (n > 0) query->findStraightPath(pa, pb, path, n, straight, nullptr, nullptr, &corners, 16);
      float height = 0;
      query->getPolyHeight(a, pa, &height);
    }
  }
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  if (size >= 16 && std::memcmp(data, "THRNAVMS", 8) == 0) {
    engine::NavBakeKey key;
    std::uint32_t words = 0;
    std::memcpy(&words, data + 12, sizeof words);
    for (std::size_t i = 0; i < words && 16 + 4 * (i + 1) <= size; ++i) {
      std::uint32_t w;
      std::memcpy(&w, data + 16 + 4 * i, sizeof w);
      key.words.push_back(w);
    }
    const auto bake = engine::ParseStoredNavBake(std::span(data, size), key, why);
    if (!bake) return RefuseSaysWhy(why), 0;
    for (const auto& tile : bake->tiles)
      if (!engine::NavTileIsSound(tile.data(), tile.size(), why)) std::abort();
    if (engine::SerializeStoredNavBake(key, *bake) != std::vector<unsigned char>(data, data + size)) std::abort();
    Search(*bake);
    return 0;
  }
  if (!engine::NavTileIsSound(data, size, why)) return RefuseSaysWhy(why), 0;
  engine::CachedNavBake one;
  one.tiles.emplace_back(data, data + size);
  Search(one);
  return 0;
}
