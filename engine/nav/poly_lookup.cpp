/*
 * Finds the polygon for a point by testing a hinted polygon, then those it links to, and falls
 * back to Detour's full search when none of them holds the point. The quick tests accept a polygon
 * just when the point is over its outline and close enough in height. The output point is written
 * by whichever step settles the answer.
 */
#include "engine/nav/poly_lookup.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// Whether `center` stands over `ref` within the mesh's climb: findNearestPoly rates such a
/// polygon at distance 0, the least any polygon can have, so it is the answer.
bool Over(const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef ref, const float* center,
          const float* halfExtents, float* nearest) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // Detour checks the reference here, so a stale hint fails instead of reaching a freed polygon.
  if (dtStatusFailed(query.getAttachedNavMesh()->getTileAndPolyByRef(ref, &tile, &poly))) return false;
  if (!Walkable(filter, *poly)) return false;
  float h = 0;
  if (dtStatusFailed(query.getPolyHeight(ref, center, &h))) return false;  // not over its outline
  const float dy = std::fabs(center[1] - h);
  // With a climb of 0.5 and a half extent of 2, a point 0.3 above the surface passes and one 0.6
  // above does not.
  if (dy > tile->header->walkableClimb || dy > halfExtents[1]) return false;
  nearest[0] = center[0];
  nearest[1] = h;
  nearest[2] = center[2];
  return true;
}

}  // namespace

bool Walkable(const dtQueryFilter& filter, const dtPoly& poly) {
  // Exclusion wins: flags 3 with include 3 and exclude 2 are refused. A polygon with no flags set
  // is refused too.
  return poly.getType() == DT_POLYTYPE_GROUND && (poly.flags & filter.getIncludeFlags()) != 0 &&
         (poly.flags & filter.getExcludeFlags()) == 0;
}

dtPolyRef FindNearestPolyFrom(const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef hint,
                              const float* center, const float* halfExtents, float* nearest) {
  if (hint && query.getAttachedNavMesh()) {
    if (Over(query, filter, hint, center, halfExtents, nearest)) return hint;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(query.getAttachedNavMesh()->getTileAndPolyByRef(hint, &tile, &poly))) {
      // Links may lead into other tiles or to off-mesh connections; Walkable turns the latter away
      // by their type.
      for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtPolyRef next = tile->links[k].ref;
        if (next && Over(query, filter, next, center, halfExtents, nearest)) return next;
      }
    }
  }
  // Stays 0 if the query fails or finds nothing.
  dtPolyRef ref = 0;
  query.findNearestPoly(center, halfExtents, &filter, &ref, nearest);
  return ref;
}

}  // namespace engine
