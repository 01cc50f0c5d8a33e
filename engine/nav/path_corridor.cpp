#include "engine/nav/path_corridor.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Corners nearer than this to the agent are where it already stands.
constexpr float kCornerReached = 0.01f;
// A point this far inside every edge of a convex polygon is inside it by the crossing test too,
// whatever the rounding of either (it is far more than their errors on a city's coordinates).
constexpr float kClearlyInside = 0.005f;
// The polygons a move may walk through; a frame's step crosses one or two.
constexpr int kMaxVisited = 16;
constexpr std::uint32_t kUnknownPortal = 0xffffffffu;

/// The default filter's rule (Detour keeps its own copy out of reach of callers).
bool Passes(const dtQueryFilter& filter, const dtPoly& poly) {
  return (poly.flags & filter.getIncludeFlags()) != 0 && (poly.flags & filter.getExcludeFlags()) == 0;
}

/// Whether (x, z) of `p` lies inside the outline: the crossing-number test, written as Detour's
/// dtPointInPolygon is (the same operations, so the same answer on the edges), but inline.
bool Inside(const float* p, const float* verts, int n) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const float* a = verts + i * 3;
    const float* b = verts + j * 3;
    if (((a[2] > p[2]) != (b[2] > p[2])) && (p[0] < (b[0] - a[0]) * (p[2] - a[2]) / (b[2] - a[2]) + a[0]))
      inside = !inside;
  }
  return inside;
}

bool SameBits(float a, float b) {
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

}  // namespace

PathCorridor::PathCorridor(int maxPath)
    : path_(static_cast<std::size_t>(std::max(1, maxPath))),
      portals_(static_cast<std::size_t>(std::max(1, maxPath)), kUnknownPortal) {}

void PathCorridor::Reset(dtPolyRef ref, const float* pos) {
  dtVcopy(pos_, pos);
  dtVcopy(target_, pos);
  path_[0] = ref;
  count_ = 1;
  first_ = ref;
  shapeRef_ = 0;
  endRef_ = 0;  // a new mesh may reuse the references
  startUnique_ = true;
  portals_[0] = kUnknownPortal;
}

void PathCorridor::SetCorridor(const float* target, const dtPolyRef* path, int n) {
  const int count = std::clamp(n, 0, static_cast<int>(path_.size()));
  // A refreshed target mostly keeps the start of the path: the portals between the polygons
  // both paths begin with still hold (each is read in the first polygon's tile, the same one).
  int kept = 0;
  if (count_ > 0 && count > 0 && path[0] == path_[0]) {
    const int common = std::min(count_, count);
    int same = 1;
    while (same < common && path_[static_cast<std::size_t>(same)] == path[same]) ++same;
    kept = same - 1;
  }
  // The target clamped to the last polygon is kept with the target it came from.
  if (!(SameBits(target[0], target_[0]) && SameBits(target[1], target_[1]) && SameBits(target[2], target_[2])))
    endRef_ = 0;
  dtVcopy(target_, target);
  count_ = count;
  std::copy(path, path + count_, path_.begin());
  first_ = count_ ? path_[0] : 0;
  startUnique_ = false;
  ForgetPortals(kept);
}

void PathCorridor::ForgetPortals(int from) {
  std::fill(portals_.begin() + from, portals_.begin() + std::max(from, count_ - 1), kUnknownPortal);
}

bool PathCorridor::Portal(int i, const dtNavMesh& mesh, const float*& left, const float*& right) {
  std::uint32_t& kept = portals_[static_cast<std::size_t>(i)];
  if (kept == kUnknownPortal) {
    // path_[i] is a polygon of the first polygon's tile: path_[0] is, and each portal before
    // this one was an edge inside that tile.
    const dtPolyRef from = path_[static_cast<std::size_t>(i)];
    const dtPolyRef to = path_[static_cast<std::size_t>(i) + 1];
    const dtMeshTile* tile = shapeTile_;
    const unsigned int index = mesh.decodePolyIdPoly(from);
    if (index >= static_cast<unsigned int>(tile->header->polyCount)) return false;
    const dtPoly& poly = tile->polys[index];
    const dtLink* link = nullptr;
    for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
      if (tile->links[k].ref == to) {
        link = &tile->links[k];
        break;
      }
    if (!link || link->side != 0xff || poly.getType() != DT_POLYTYPE_GROUND) return false;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    mesh.getTileAndPolyByRefUnsafe(to, &toTile, &toPoly);
    if (toTile != tile || toPoly->getType() != DT_POLYTYPE_GROUND) return false;
    const std::uint32_t v0 = poly.verts[link->edge];
    const std::uint32_t v1 = poly.verts[(link->edge + 1) % poly.vertCount];
    kept = v0 | (v1 << 16);
  }
  left = shapeTile_->verts + (kept & 0xffffu) * 3;
  right = shapeTile_->verts + (kept >> 16) * 3;
  return true;
}

bool PathCorridor::StraightPath(const dtNavMeshQuery& query, float* verts, unsigned char* flags, dtPolyRef* refs,
                                int maxVerts, int& n) {
  const dtNavMesh& mesh = *query.getAttachedNavMesh();
  if (first_ != shapeRef_) LoadFirst(mesh);
  // The start as Detour clamps it: the agent's own position when it stands in the first polygon.
  if (!shapeTile_ || maxVerts <= 0 || !dtVisfinite(pos_) || !dtVisfinite(target_) || !InsideFirst(pos_)) return false;
  const dtPolyRef last = path_[static_cast<std::size_t>(count_) - 1];
  if (endRef_ != last) {
    if (dtStatusFailed(query.closestPointOnPolyBoundary(last, target_, end_))) return false;
    endRef_ = last;
  }
  n = 0;
  // A vertex on the previous one only renames it; true when the path is full or at its end.
  auto append = [&](const float* p, unsigned char f, dtPolyRef ref) {
    if (n > 0 && dtVequal(verts + (n - 1) * 3, p)) {
      flags[n - 1] = f;
      refs[n - 1] = ref;
      return false;
    }
    dtVcopy(verts + n * 3, p);
    flags[n] = f;
    refs[n] = ref;
    ++n;
    return n >= maxVerts || f == DT_STRAIGHTPATH_END;
  };
  if (append(pos_, DT_STRAIGHTPATH_START, path_[0])) return true;
  if (count_ > 1) {
    // The funnel: its apex, and its two sides, each the end of the portal that last narrowed it.
    float apex[3], left[3], right[3];
    dtVcopy(apex, pos_);
    dtVcopy(left, apex);
    dtVcopy(right, apex);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    dtPolyRef leftRef = path_[0], rightRef = path_[0];
    for (int i = 0; i < count_; ++i) {
      const float* pl;
      const float* pr;
      const bool atEnd = i + 1 >= count_;
      if (!atEnd) {
        if (!Portal(i, mesh, pl, pr)) return false;
        float t;
        if (i == 0 && dtDistancePtSegSqr2D(apex, pl, pr, t) < dtSqr(0.001f)) continue;  // it stands on the portal
      } else {
        pl = pr = end_;
      }
      const dtPolyRef entered = atEnd ? 0 : path_[static_cast<std::size_t>(i) + 1];
      if (dtTriArea2D(apex, right, pr) <= 0.0f) {
        if (dtVequal(apex, right) || dtTriArea2D(apex, left, pr) > 0.0f) {
          dtVcopy(right, pr);
          rightRef = entered;
          rightIndex = i;
        } else {
          // The right side crosses the left: the left end is a corner, and the funnel starts again there.
          dtVcopy(apex, left);
          apexIndex = leftIndex;
          if (append(apex, leftRef ? 0 : DT_STRAIGHTPATH_END, leftRef)) return true;
          dtVcopy(left, apex);
          dtVcopy(right, apex);
          leftIndex = rightIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
      if (dtTriArea2D(apex, left, pl) >= 0.0f) {
        if (dtVequal(apex, left) || dtTriArea2D(apex, right, pl) < 0.0f) {
          dtVcopy(left, pl);
          leftRef = entered;
          leftIndex = i;
        } else {
          dtVcopy(apex, right);
          apexIndex = rightIndex;
          if (append(apex, rightRef ? 0 : DT_STRAIGHTPATH_END, rightRef)) return true;
          dtVcopy(left, apex);
          dtVcopy(right, apex);
          leftIndex = rightIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
    }
  }
  append(end_, DT_STRAIGHTPATH_END, 0);
  return true;
}

void PathCorridor::MergeStart(const dtPolyRef* visited, int nvisited) {
  // The last polygon of the path that the move walked through, and where the move first met it.
  int inPath = -1, inVisited = -1;
  for (int i = count_ - 1; i >= 0 && inPath < 0; --i)
    for (int j = 0; j < nvisited; ++j)
      if (path_[static_cast<std::size_t>(i)] == visited[j]) {
        inPath = i;
        inVisited = j;
        break;
      }
  if (inPath < 0) return;
  // The walk so far (backwards) replaces the path up to that polygon; the rest moves along,
  // with its portals. The portal out of that polygon stays too.
  const int lead = std::min(nvisited - inVisited, static_cast<int>(path_.size()));
  const int tail = std::min(count_ - (inPath + 1), static_cast<int>(path_.size()) - lead);
  const auto from = static_cast<std::ptrdiff_t>(inPath + 1), to = static_cast<std::ptrdiff_t>(lead);
  if (tail > 0) {
    std::memmove(path_.data() + to, path_.data() + from, sizeof(dtPolyRef) * static_cast<std::size_t>(tail));
    std::memmove(portals_.data() + to - 1, portals_.data() + from - 1,
                 sizeof(std::uint32_t) * static_cast<std::size_t>(tail));
  }
  for (int i = 0; i < lead; ++i) path_[static_cast<std::size_t>(i)] = visited[nvisited - 1 - i];
  count_ = lead + std::max(0, tail);
  std::fill(portals_.begin(), portals_.begin() + (lead - 1), kUnknownPortal);
}

int PathCorridor::FindCorners(float* verts, unsigned char* flags, dtPolyRef* polys, int maxCorners,
                              const dtNavMeshQuery& query) {
  if (!count_) return 0;
  int n = 0;
  if (!StraightPath(query, verts, flags, polys, maxCorners, n))
    query.findStraightPath(pos_, target_, path_.data(), count_, verts, flags, polys, &n, maxCorners);
  // Leave out the corners the agent stands on (an off-mesh link's start is kept: it must be taken).
  int first = 0;
  while (first < n && !(flags[first] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
         dtVdist2DSqr(verts + first * 3, pos_) <= kCornerReached * kCornerReached)
    ++first;
  if (first > 0) {
    n -= first;
    std::memmove(verts, verts + first * 3, sizeof(float) * 3 * static_cast<std::size_t>(n));
    std::memmove(flags, flags + first, sizeof(unsigned char) * static_cast<std::size_t>(n));
    std::memmove(polys, polys + first, sizeof(dtPolyRef) * static_cast<std::size_t>(n));
  }
  // Nothing beyond an off-mesh link counts until the agent has crossed it.
  for (int i = 0; i < n; ++i)
    if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) return i + 1;
  return n;
}

void PathCorridor::LoadFirst(const dtNavMesh& mesh) {
  shapeRef_ = first_;
  shapeTile_ = nullptr;
  shapePoly_ = nullptr;
  shapeVerts_ = 0;
  level_ = false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(mesh.getTileAndPolyByRef(shapeRef_, &tile, &poly))) return;
  if (poly->getType() != DT_POLYTYPE_GROUND || !tile->detailMeshes) return;
  shapeTile_ = tile;
  shapePoly_ = poly;
  shapeVerts_ = poly->vertCount;
  for (int i = 0; i < shapeVerts_; ++i) dtVcopy(shape_ + i * 3, tile->verts + poly->verts[i] * 3);
  // Level when the outline and the detail points all lie at one height: then the height under
  // any point of the polygon is that height, exactly.
  const float y = shape_[1];
  bool level = true;
  for (int i = 1; i < shapeVerts_ && level; ++i) level = SameBits(shape_[i * 3 + 1], y);
  const dtPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
  for (unsigned int k = 0; k < detail.vertCount && level; ++k)
    level = SameBits(tile->detailVerts[(detail.vertBase + k) * 3 + 1], y);
  level_ = level;
  levelY_ = y;
  // Each edge's line, its normal pointing inward (the polygon is convex), for the quick test.
  float cx = 0, cz = 0;
  for (int i = 0; i < shapeVerts_; ++i) {
    cx += shape_[i * 3];
    cz += shape_[i * 3 + 2];
  }
  cx /= static_cast<float>(std::max(1, shapeVerts_));
  cz /= static_cast<float>(std::max(1, shapeVerts_));
  for (int i = 0, j = shapeVerts_ - 1; i < shapeVerts_; j = i++) {
    const float* a = shape_ + j * 3;
    const float* b = shape_ + i * 3;
    float nx = a[2] - b[2], nz = b[0] - a[0];
    const float len = std::sqrt(nx * nx + nz * nz);
    float* plane = planes_ + j * 3;
    if (!(len > 1e-6f)) {
      plane[0] = plane[1] = 0;
      plane[2] = -1;  // a degenerate edge: never clearly inside
      continue;
    }
    nx /= len;
    nz /= len;
    float c = -(nx * a[0] + nz * a[2]);
    if (nx * cx + nz * cz + c < 0) {
      nx = -nx;
      nz = -nz;
      c = -c;
    }
    plane[0] = nx;
    plane[1] = nz;
    plane[2] = c;
  }
}

bool PathCorridor::InsideFirst(const float* p) const {
  bool clear = true;
  for (int i = 0; i < shapeVerts_; ++i) {
    const float* plane = planes_ + i * 3;
    clear &= plane[0] * p[0] + plane[1] * p[2] + plane[2] > kClearlyInside;
  }
  return clear || Inside(p, shape_, shapeVerts_);
}

bool PathCorridor::StepNearFirst(const float* npos, const dtNavMesh& mesh, const dtQueryFilter& filter, float* result,
                                 dtPolyRef* visited, int& nvisited) const {
  // The search's first ring: the neighbours across the edges that pass the filter and lie
  // within its reach of the step, in the order of the edges; the nearest point of the walls
  // (the other edges) is where it stops when no neighbour is in reach.
  const dtMeshTile* tile = shapeTile_;
  const dtPoly* poly = shapePoly_;
  float middle[3];
  dtVlerp(middle, pos_, npos, 0.5f);
  const float reachSqr = dtSqr(dtVdist(pos_, npos) / 2.0f + 0.001f);
  unsigned int ring[DT_VERTS_PER_POLYGON];
  int inRing = 0;
  float wall[3];
  float wallDist = FLT_MAX;
  bool walled = false;
  for (int i = 0, j = shapeVerts_ - 1; i < shapeVerts_; j = i++) {
    const unsigned short link = poly->neis[j];
    if (link & DT_EXT_LINK) return false;  // a tile border: links of another kind
    const float* a = shape_ + j * 3;
    const float* b = shape_ + i * 3;
    float t;
    const unsigned int index = link ? link - 1u : 0u;
    if (!link || !Passes(filter, tile->polys[index])) {
      const float d = dtDistancePtSegSqr2D(npos, a, b, t);
      if (d < wallDist) {
        dtVlerp(wall, a, b, t);
        wallDist = d;
        walled = true;
      }
      continue;
    }
    if (std::find(ring, ring + inRing, index) != ring + inRing) continue;  // already in the ring
    if (dtDistancePtSegSqr2D(middle, a, b, t) > reachSqr) continue;
    ring[inRing++] = index;
  }
  if (inRing == 0) {
    // Nowhere to go: it stops at the nearest wall point, or stays (no walls) without a polygon.
    dtVcopy(result, walled ? wall : pos_);
    visited[0] = shapeRef_;
    nvisited = walled ? 1 : 0;
    return true;
  }
  for (int k = 0; k < inRing; ++k) {
    const dtPoly& next = tile->polys[ring[k]];
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int v = 0; v < next.vertCount; ++v) dtVcopy(verts + v * 3, tile->verts + next.verts[v] * 3);
    if (dtPointInPolygon(npos, verts, next.vertCount)) {
      dtVcopy(result, npos);
      visited[0] = shapeRef_;
      visited[1] = mesh.getPolyRefBase(tile) | ring[k];
      nvisited = 2;
      return true;
    }
  }
  return false;  // farther than the first ring
}

void PathCorridor::MovePosition(const float* npos, const dtNavMeshQuery& query, const dtQueryFilter& filter) {
  if (!count_ || !dtVisfinite(npos) || !dtVisfinite(pos_)) return;  // Detour's search refuses these too
  const dtNavMesh& mesh = *query.getAttachedNavMesh();
  if (first_ != shapeRef_) LoadFirst(mesh);
  float result[3];
  dtPolyRef visited[kMaxVisited];
  int nvisited = 0;
  if (shapeTile_ && InsideFirst(npos)) {
    // The search would stop in its first polygon with the point itself, and the corridor would
    // restart at the last place the first polygon appears in it.
    if (!startUnique_) {
      int last = count_ - 1;
      while (path_[static_cast<std::size_t>(last)] != path_[0]) --last;
      if (last > 0) {
        std::copy(path_.begin() + last + 1, path_.begin() + count_, path_.begin() + 1);
        std::copy(portals_.begin() + last, portals_.begin() + count_ - 1, portals_.begin());
        count_ -= last;
      }
      startUnique_ = true;
    }
    float h = pos_[1];
    if (level_) h = levelY_;
    else query.getPolyHeight(first_, npos, &h);
    pos_[0] = npos[0];
    pos_[1] = h;
    pos_[2] = npos[2];
    return;
  }
  if (!shapeTile_ || !StepNearFirst(npos, mesh, filter, result, visited, nvisited)) {
    if (dtStatusFailed(query.moveAlongSurface(first_, pos_, npos, &filter, result, visited, &nvisited, kMaxVisited)))
      return;
  }
  MergeStart(visited, nvisited);
  first_ = path_[0];
  startUnique_ = false;
  // On the mesh's surface: the height of the polygon it ended in, where the point is over it.
  if (first_ != shapeRef_) LoadFirst(mesh);
  float h = pos_[1];
  if (!shapeTile_ || !level_) query.getPolyHeight(first_, result, &h);
  else if (dtPointInPolygon(result, shape_, shapeVerts_)) h = levelY_;
  result[1] = h;
  dtVcopy(pos_, result);
}

}  // namespace engine
