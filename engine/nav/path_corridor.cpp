#include "engine/nav/path_corridor.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Corners nearer than this to the agent are where it already stands.
constexpr float kCornerReached = 0.01f;
// The polygons a move may walk through; a frame's step crosses one or two.
constexpr int kMaxVisited = 16;

bool SameBits(float a, float b) {
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

}  // namespace

PathCorridor::PathCorridor(int maxPath) : path_(static_cast<std::size_t>(std::max(1, maxPath))) {}

void PathCorridor::Reset(dtPolyRef ref, const float* pos) {
  dtVcopy(pos_, pos);
  dtVcopy(target_, pos);
  path_[0] = ref;
  count_ = 1;
  shapeRef_ = 0;
  startUnique_ = true;
}

void PathCorridor::SetCorridor(const float* target, const dtPolyRef* path, int n) {
  dtVcopy(target_, target);
  count_ = std::clamp(n, 0, static_cast<int>(path_.size()));
  std::copy(path, path + count_, path_.begin());
  startUnique_ = false;
}

int PathCorridor::FindCorners(float* verts, unsigned char* flags, dtPolyRef* polys, int maxCorners,
                              const dtNavMeshQuery& query) const {
  if (!count_) return 0;
  int n = 0;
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
  shapeRef_ = path_[0];
  shapeVerts_ = 0;
  level_ = false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(mesh.getTileAndPolyByRef(shapeRef_, &tile, &poly))) return;
  if (poly->getType() != DT_POLYTYPE_GROUND || !tile->detailMeshes) return;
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
}

void PathCorridor::MovePosition(const float* npos, const dtNavMeshQuery& query, const dtQueryFilter& filter) {
  if (!count_) return;
  if (path_[0] != shapeRef_) LoadFirst(*query.getAttachedNavMesh());
  if (level_ && dtPointInPolygon(npos, shape_, shapeVerts_)) {
    // The search would stop in its first polygon with the point itself, and the corridor would
    // restart at the last place the first polygon appears in it.
    if (!startUnique_) {
      int last = count_ - 1;
      while (path_[static_cast<std::size_t>(last)] != path_[0]) --last;
      if (last > 0) {
        std::copy(path_.begin() + last + 1, path_.begin() + count_, path_.begin() + 1);
        count_ -= last;
      }
      startUnique_ = true;
    }
    pos_[0] = npos[0];
    pos_[1] = levelY_;
    pos_[2] = npos[2];
    return;
  }
  float result[3];
  dtPolyRef visited[kMaxVisited];
  int nvisited = 0;
  if (dtStatusFailed(
          query.moveAlongSurface(path_[0], pos_, npos, &filter, result, visited, &nvisited, kMaxVisited)))
    return;
  count_ = dtMergeCorridorStartMoved(path_.data(), count_, static_cast<int>(path_.size()), visited, nvisited);
  startUnique_ = false;
  float h = pos_[1];
  query.getPolyHeight(path_[0], result, &h);
  result[1] = h;
  dtVcopy(pos_, result);
}

}  // namespace engine
