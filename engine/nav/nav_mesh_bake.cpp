#include "engine/nav/nav_mesh_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/core/mathf.h"
#include "engine/nav/nav_bake_cache.h"
#include "engine/nav/nav_bake_store.h"

namespace engine {
namespace {

struct RecastBuffers {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  ~RecastBuffers() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
  }
};

/// The compact height field that rasterising the flat ground (its top at `groundTop`) and
/// compacting it gives: the ground covers every cell of the grid, at least in part, so each
/// holds one walkable span, all at one height and each joined to its four neighbours. Filled
/// directly it takes a fraction of the rasteriser's time, which clips both triangles against
/// every cell. Cells outside `ground` (a tile's border beyond the edge of the area) hold a span
/// of null area, which bounds the walkable area as a missing one does. False when the ground
/// misses the field's height range: the caller rasterises.
/// The cells of a field the ground covers: [x0, x1) x [z0, z1).
struct CellWindow {
  int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  bool Holds(int x, int z) const { return x >= x0 && x < x1 && z >= z0 && z < z1; }
};

/// An obstacle's footprint as it is cut out, and the box around it on the ground.
struct Footprint {
  float poly[12];
  float minX, minZ, maxX, maxZ;
};

bool FillFlatGround(const rcConfig& cfg, float groundTop, const CellWindow& ground, rcCompactHeightfield& chf) {
  // The span's extent as the rasteriser snaps it to the height grid.
  const float ich = 1.0f / cfg.ch;
  const float by = cfg.bmax[1] - cfg.bmin[1];
  float smin = groundTop - cfg.bmin[1], smax = smin;
  if (smax < 0.0f || smin > by) return false;
  smin = std::max(smin, 0.0f);
  smax = std::min(smax, by);
  const int ismin = rcClamp(static_cast<int>(std::floor(smin * ich)), 0, RC_SPAN_MAX_HEIGHT);
  const int ismax = rcClamp(static_cast<int>(std::ceil(smax * ich)), ismin + 1, RC_SPAN_MAX_HEIGHT);
  // Nothing above the span: compaction measures its headroom to the top of the span range.
  constexpr int kOpenTop = 0xffff;
  const int w = cfg.width, h = cfg.height, n = w * h;
  chf.width = w;
  chf.height = h;
  chf.spanCount = n;
  chf.walkableHeight = cfg.walkableHeight;
  chf.walkableClimb = cfg.walkableClimb;
  chf.maxRegions = 0;
  rcVcopy(chf.bmin, cfg.bmin);
  rcVcopy(chf.bmax, cfg.bmax);
  chf.bmax[1] += cfg.walkableHeight * cfg.ch;
  chf.cs = cfg.cs;
  chf.ch = cfg.ch;
  chf.cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * n, RC_ALLOC_PERM));
  chf.spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * n, RC_ALLOC_PERM));
  chf.areas = static_cast<unsigned char*>(rcAlloc(n, RC_ALLOC_PERM));
  if (!chf.cells || !chf.spans || !chf.areas) return false;
  std::memset(chf.spans, 0, sizeof(rcCompactSpan) * n);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = x + y * w;
      chf.areas[i] = ground.Holds(x, y) ? RC_WALKABLE_AREA : RC_NULL_AREA;
      chf.cells[i].index = static_cast<unsigned int>(i);
      chf.cells[i].count = 1;
      rcCompactSpan& span = chf.spans[i];
      span.y = static_cast<unsigned short>(ismax);
      span.h = static_cast<unsigned char>(rcClamp(kOpenTop - ismax, 0, 0xff));
      // Every neighbour is at the same height, so it is reachable whenever the headroom is.
      const bool open = span.h >= cfg.walkableHeight;
      for (int dir = 0; dir < 4; ++dir) {
        const int nx = x + rcGetDirOffsetX(dir), ny = y + rcGetDirOffsetY(dir);
        const bool inside = nx >= 0 && ny >= 0 && nx < w && ny < h;
        rcSetCon(span, dir, inside && open ? 0 : RC_NOT_CONNECTED);
      }
    }
  }
  return true;
}

/// Bakes the field `cfg` describes (a whole area, or one tile and its border) into Detour tile
/// data at grid position (`tileX`, `tileY`). Empty `out`, and true, when nothing in it is
/// walkable.
bool BakeTile(const NavMeshBakeSettings& s, const rcConfig& cfg, const CellWindow& ground,
              const std::vector<Footprint>& footprints, const std::vector<int>& marked, bool rasteriseGround, int tileX,
              int tileY, std::vector<unsigned char>& out, int& polygons, std::string& error) {
  out.clear();
  polygons = 0;
  const float y0 = s.groundY;
  rcContext ctx(false);
  RecastBuffers b;
  // The ground: two triangles over the whole area.
  const float yg = y0 - 0.5f * cfg.ch;
  b.chf = rcAllocCompactHeightfield();
  if (!b.chf) {
    error = "Recast could not build the compact height field";
    return false;
  }
  if (rasteriseGround || !FillFlatGround(cfg, yg, ground, *b.chf)) {
    rcFreeCompactHeightfield(b.chf);
    b.chf = rcAllocCompactHeightfield();
    b.hf = rcAllocHeightfield();
    if (!b.hf || !rcCreateHeightfield(&ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
      error = "Recast could not create the height field";
      return false;
    }
    const float verts[] = {s.boundsMin.x, yg, s.boundsMin.z, s.boundsMax.x, yg, s.boundsMin.z,
                           s.boundsMax.x, yg, s.boundsMax.z, s.boundsMin.x, yg, s.boundsMax.z};
    const int tris[] = {0, 2, 1, 0, 3, 2};
    const unsigned char areas[] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
    if (!rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *b.hf, cfg.walkableClimb)) {
      error = "Recast could not rasterise the ground";
      return false;
    }
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf)) {
      error = "Recast could not build the compact height field";
      return false;
    }
    rcFreeHeightField(b.hf);
    b.hf = nullptr;
  }
  // Cut out every footprint that stands on the ground, before eroding.
  for (int i : marked)
    rcMarkConvexPolyArea(&ctx, footprints[static_cast<std::size_t>(i)].poly, 4, y0 - 1, y0 + s.agentHeight + 1,
                         RC_NULL_AREA, *b.chf);
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&ctx, *b.chf) ||
      !rcBuildRegions(&ctx, *b.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "Recast could not build regions";
    return false;
  }
  b.cset = rcAllocContourSet();
  if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) {
    error = "Recast could not build contours";
    return false;
  }
  b.pmesh = rcAllocPolyMesh();
  if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) {
    error = "Recast could not build polygons";
    return false;
  }
  if (b.pmesh->npolys == 0) return true;
  // The default query filter rejects polygons without flags.
  for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams p{};
  p.verts = b.pmesh->verts;
  p.vertCount = b.pmesh->nverts;
  p.polys = b.pmesh->polys;
  p.polyAreas = b.pmesh->areas;
  p.polyFlags = b.pmesh->flags;
  p.polyCount = b.pmesh->npolys;
  p.nvp = b.pmesh->nvp;
  // No detail mesh: every polygon lies in the flat ground, so the heights Detour takes from
  // its own triangulation of each polygon are the ground's, as a sampled one would give.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = cfg.walkableClimb * cfg.ch;
  p.tileX = tileX;
  p.tileY = tileY;
  // The polygon mesh's bounds leave the border out: they are the tile's own.
  rcVcopy(p.bmin, b.pmesh->bmin);
  rcVcopy(p.bmax, b.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    error = "Detour could not create the mesh data (too many vertices for one tile?)";
    return false;
  }
  out.assign(data, data + size);
  dtFree(data);
  polygons = b.pmesh->npolys;
  return true;
}

/// The bits of a power of two at least `n`, as Detour splits its polygon references.
int BitsFor(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

bool BakeWithRecast(const NavMeshBakeSettings& s, const std::vector<NavMeshObstacleBox>& obstacles, CachedNavBake& out,
                    std::string& error, bool rasteriseGround, int threads) {
  out = {};
  const float sizeX = s.boundsMax.x - s.boundsMin.x, sizeZ = s.boundsMax.z - s.boundsMin.z;
  if (!(sizeX > 0) || !(sizeZ > 0) || !(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || !(s.agentRadius >= 0) ||
      !(s.agentHeight > 0) || s.tileCells < 16 || s.tileCells > 4096) {
    error =
        "bake settings need a non-empty area, cellSize and cellHeight above 0.01, a positive agent height and "
        "tiles of 16 to 4096 cells";
    return false;
  }
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = 45;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(0.4f / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  const float y0 = s.groundY;
  cfg.bmin[0] = s.boundsMin.x;
  // Span tops are rounded up to whole cells: with the floor 5 cells down and the ground drawn
  // half a cell low, the top lands exactly on the ground instead of a cell above it.
  cfg.bmin[1] = y0 - 5 * cfg.ch;
  cfg.bmin[2] = s.boundsMin.z;
  cfg.bmax[0] = s.boundsMax.x;
  cfg.bmax[1] = y0 + s.agentHeight + 1;
  cfg.bmax[2] = s.boundsMax.z;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  const long long columns = (cfg.width + s.tileCells - 1) / s.tileCells;
  const long long rows = (cfg.height + s.tileCells - 1) / s.tileCells;
  // Far beyond any city; Detour's references could not tell the tiles apart anyway.
  if (cfg.width <= 0 || cfg.height <= 0 || columns * rows > (1 << 20)) {
    error = "bake area is too large for the cell size (over a million tiles)";
    return false;
  }

  std::vector<Footprint> footprints;
  footprints.reserve(obstacles.size());
  for (const NavMeshObstacleBox& o : obstacles) {
    if (o.center.y + o.halfExtents.y < y0 - 0.5f || o.center.y - o.halfExtents.y > y0 + s.agentHeight) continue;
    const float c = std::cos(o.yawDegrees * mathf::kDeg2Rad), sn = std::sin(o.yawDegrees * mathf::kDeg2Rad);
    const float hx = std::fabs(o.halfExtents.x), hz = std::fabs(o.halfExtents.z);
    Footprint f{};
    f.minX = f.minZ = 1e30f;
    f.maxX = f.maxZ = -1e30f;
    const float corners[4][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
    for (int i = 0; i < 4; ++i) {
      // Yaw about y, as Transform rotations turn: x' = x cos + z sin, z' = -x sin + z cos.
      f.poly[i * 3 + 0] = o.center.x + corners[i][0] * c + corners[i][1] * sn;
      f.poly[i * 3 + 1] = y0;
      f.poly[i * 3 + 2] = o.center.z - corners[i][0] * sn + corners[i][1] * c;
      f.minX = std::min(f.minX, f.poly[i * 3]);
      f.maxX = std::max(f.maxX, f.poly[i * 3]);
      f.minZ = std::min(f.minZ, f.poly[i * 3 + 2]);
      f.maxZ = std::max(f.maxZ, f.poly[i * 3 + 2]);
    }
    // NaN or out of the area (and of the half cell its grid may reach past it): nothing to cut.
    const float m = cfg.cs;
    if (!(f.maxX >= s.boundsMin.x - m && f.minX <= s.boundsMax.x + m && f.maxZ >= s.boundsMin.z - m &&
          f.minZ <= s.boundsMax.z + m))
      continue;
    footprints.push_back(f);
  }

  if (columns == 1 && rows == 1) {
    std::vector<int> all(footprints.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    std::vector<unsigned char> tile;
    if (!BakeTile(s, cfg, {0, 0, cfg.width, cfg.height}, footprints, all, rasteriseGround, 0, 0, tile, out.polygons,
                  error))
      return false;
    if (out.polygons == 0) {
      error = "nothing is walkable in the bake area";
      return false;
    }
    out.tiles.push_back(std::move(tile));
    return true;
  }

  // Each tile sees a border of cells around it, so that the walls just past its edge erode it
  // as they erode the cells beside them and its outline meets its neighbours'.
  const int n = s.tileCells, border = cfg.walkableRadius + 3;
  const float tileSize = static_cast<float>(n) * cfg.cs;
  std::vector<std::vector<int>> marked(static_cast<std::size_t>(columns * rows));
  const float reach = static_cast<float>(border) * cfg.cs;
  for (std::size_t i = 0; i < footprints.size(); ++i) {
    const Footprint& f = footprints[i];
    auto tileOf = [&](float v, float origin, long long count) {
      return std::clamp(static_cast<long long>(std::floor((v - origin) / tileSize)), 0LL, count - 1);
    };
    const long long x0 = tileOf(f.minX - reach, s.boundsMin.x, columns);
    const long long x1 = tileOf(f.maxX + reach, s.boundsMin.x, columns);
    const long long z0 = tileOf(f.minZ - reach, s.boundsMin.z, rows);
    const long long z1 = tileOf(f.maxZ + reach, s.boundsMin.z, rows);
    for (long long z = z0; z <= z1; ++z)
      for (long long x = x0; x <= x1; ++x)
        marked[static_cast<std::size_t>(x + z * columns)].push_back(static_cast<int>(i));
  }
  out.tileSize = tileSize;
  out.origin[0] = s.boundsMin.x;
  out.origin[1] = cfg.bmin[1];
  out.origin[2] = s.boundsMin.z;
  // Tiles bake on their own, so several threads share them out; each result lands in its tile's
  // place, so the mesh is the same whatever the threads.
  const int count = static_cast<int>(columns * rows);
  std::vector<std::vector<unsigned char>> tiles(static_cast<std::size_t>(count));
  std::vector<int> polygons(static_cast<std::size_t>(count), 0);
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  auto work = [&] {
    std::string tileError;
    for (int i = next++; i < count && !failed; i = next++) {
      const int tx = i % static_cast<int>(columns), tz = i / static_cast<int>(columns);
      rcConfig t = cfg;
      t.borderSize = border;
      t.width = t.height = n + 2 * border;
      t.bmin[0] = s.boundsMin.x + static_cast<float>(tx * n - border) * cfg.cs;
      t.bmin[2] = s.boundsMin.z + static_cast<float>(tz * n - border) * cfg.cs;
      t.bmax[0] = t.bmin[0] + static_cast<float>(t.width) * cfg.cs;
      t.bmax[2] = t.bmin[2] + static_cast<float>(t.height) * cfg.cs;
      // The area's cells, in this tile's own.
      const CellWindow ground{border - tx * n, border - tz * n, cfg.width + border - tx * n,
                              cfg.height + border - tz * n};
      const auto at = static_cast<std::size_t>(i);
      if (!BakeTile(s, t, ground, footprints, marked[at], rasteriseGround, tx, tz, tiles[at], polygons[at],
                    tileError)) {
        std::lock_guard lock(errorMutex);
        if (!failed.exchange(true)) error = tileError;
      }
    }
  };
  const int helpers = std::min(count, std::max(1, threads)) - 1;
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(helpers));
  for (int i = 0; i < helpers; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failed) return false;
  int mostPolygons = 0;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (polygons[at] == 0) continue;
    out.tiles.push_back(std::move(tiles[at]));
    out.polygons += polygons[at];
    mostPolygons = std::max(mostPolygons, polygons[at]);
  }
  if (out.polygons == 0) {
    error = "nothing is walkable in the bake area";
    return false;
  }
  // Detour's references hold the tile and the polygon in 22 bits, leaving 10 for its salt.
  if (BitsFor(static_cast<int>(out.tiles.size())) + BitsFor(mostPolygons) > 22) {
    error = "bake area has too many tiles and polygons for Detour's references";
    return false;
  }
  return true;
}

int Threads(const NavMeshBakeMethod& method) {
  if (method.threads > 0) return method.threads;
  // A few: the machine may be busy with others' work, and a bake happens once per city.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

}  // namespace

bool BakeNavMeshData(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles,
                     CachedNavBake& out, std::string& error, const NavMeshBakeMethod& method) {
  out = {};
  if (!method.cached) return BakeWithRecast(settings, obstacles, out, error, method.rasteriseGround, Threads(method));
  NavBakeKey key = MakeNavBakeKey(settings, obstacles);
  std::optional<CachedNavBake> hit = FindCachedNavBake(key);
  if (!hit && (hit = LoadStoredNavBake(key))) StoreNavBake(key, *hit);
  if (hit) {
    out = std::move(*hit);
    return true;
  }
  if (!BakeWithRecast(settings, obstacles, out, error, method.rasteriseGround, Threads(method))) return false;
  KeepStoredNavBake(key, out);
  StoreNavBake(std::move(key), out);
  return true;
}

}  // namespace engine
