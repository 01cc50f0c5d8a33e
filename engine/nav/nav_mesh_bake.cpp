#include "engine/nav/nav_mesh_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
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
/// every cell. False when the ground misses the field's height range: the caller rasterises.
bool FillFlatGround(const rcConfig& cfg, float groundTop, rcCompactHeightfield& chf) {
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
  std::memset(chf.areas, RC_WALKABLE_AREA, n);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = x + y * w;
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

bool BakeWithRecast(const NavMeshBakeSettings& s, const std::vector<NavMeshObstacleBox>& obstacles, BakedNavData& out,
                    std::string& error, bool rasteriseGround) {
  const float sizeX = s.boundsMax.x - s.boundsMin.x, sizeZ = s.boundsMax.z - s.boundsMin.z;
  if (!(sizeX > 0) || !(sizeZ > 0) || !(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || !(s.agentRadius >= 0) ||
      !(s.agentHeight > 0)) {
    error = "bake settings need a non-empty area, cellSize and cellHeight above 0.01 and a positive agent height";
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
  if (static_cast<long long>(cfg.width) * cfg.height > 40'000'000) {
    error = "bake area is too large for the cell size (over 40 million cells)";
    return false;
  }

  rcContext ctx(false);
  RecastBuffers b;
  // The ground: two triangles over the whole area.
  const float yg = y0 - 0.5f * cfg.ch;
  b.chf = rcAllocCompactHeightfield();
  if (!b.chf) {
    error = "Recast could not build the compact height field";
    return false;
  }
  if (rasteriseGround || !FillFlatGround(cfg, yg, *b.chf)) {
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
  for (const NavMeshObstacleBox& o : obstacles) {
    if (o.center.y + o.halfExtents.y < y0 - 0.5f || o.center.y - o.halfExtents.y > y0 + s.agentHeight) continue;
    const float c = std::cos(o.yawDegrees * mathf::kDeg2Rad), sn = std::sin(o.yawDegrees * mathf::kDeg2Rad);
    const float hx = std::fabs(o.halfExtents.x), hz = std::fabs(o.halfExtents.z);
    float poly[12];
    const float corners[4][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
    for (int i = 0; i < 4; ++i) {
      // Yaw about y, as Transform rotations turn: x' = x cos + z sin, z' = -x sin + z cos.
      poly[i * 3 + 0] = o.center.x + corners[i][0] * c + corners[i][1] * sn;
      poly[i * 3 + 1] = y0;
      poly[i * 3 + 2] = o.center.z - corners[i][0] * sn + corners[i][1] * c;
    }
    rcMarkConvexPolyArea(&ctx, poly, 4, y0 - 1, y0 + s.agentHeight + 1, RC_NULL_AREA, *b.chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&ctx, *b.chf) ||
      !rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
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
  if (b.pmesh->npolys == 0) {
    error = "nothing is walkable in the bake area";
    return false;
  }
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
  rcVcopy(p.bmin, b.pmesh->bmin);
  rcVcopy(p.bmax, b.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
    error = "Detour could not create the mesh data (too many vertices for one tile?)";
    return false;
  }
  out.polygons = b.pmesh->npolys;
  return true;
}

}  // namespace

bool BakeNavMeshData(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles,
                     BakedNavData& out, std::string& error, const NavMeshBakeMethod& method) {
  out = {};
  if (!method.cached) return BakeWithRecast(settings, obstacles, out, error, method.rasteriseGround);
  NavBakeKey key = MakeNavBakeKey(settings, obstacles);
  std::optional<CachedNavBake> hit = FindCachedNavBake(key);
  if (!hit && (hit = LoadStoredNavBake(key))) StoreNavBake(key, *hit);
  if (hit) {
    out.data = static_cast<unsigned char*>(dtAlloc(hit->data.size(), DT_ALLOC_PERM));
    if (!out.data) {
      error = "no memory for the mesh data";
      return false;
    }
    std::memcpy(out.data, hit->data.data(), hit->data.size());
    out.size = static_cast<int>(hit->data.size());
    out.polygons = hit->polygons;
    return true;
  }
  if (!BakeWithRecast(settings, obstacles, out, error, method.rasteriseGround)) return false;
  CachedNavBake baked{{out.data, out.data + out.size}, out.polygons};
  KeepStoredNavBake(key, baked);
  StoreNavBake(std::move(key), std::move(baked));
  return true;
}

void FreeBakedNavData(BakedNavData& baked) {
  dtFree(baked.data);
  baked = {};
}

}  // namespace engine
