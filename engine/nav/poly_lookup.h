// Private to engine/nav: the polygon under a point and the mesh point for it, as Detour's
// findNearestPoly finds them, tried first on a polygon the caller expects and on its neighbours.
// A destination refreshed every second (a leader on the run, a node that does not move) is
// nearly always over the polygon of the one before or a neighbour of it: a point-in-polygon test
// there settles it without searching the mesh's tree for every polygon in reach.
#pragma once

#include <DetourNavMeshQuery.h>

namespace engine {

/// The default filter's rule, which Detour's library keeps out of reach of callers: a ground
/// polygon whose flags the filter includes and does not exclude.
bool Walkable(const dtQueryFilter& filter, const dtPoly& poly);

/// The polygon nearest `center` within `halfExtents` (0: none) and, in `nearest`, the point on
/// it. `hint` may be 0, stale or from another mesh: it is only a guess and is checked.
dtPolyRef FindNearestPolyFrom(const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef hint,
                              const float* center, const float* halfExtents, float* nearest);

}  // namespace engine
