/*
 * Fits paths to an agent that keeps walking while its target moves and its searches wait.
 * LeadCorridorToTarget tries to cut or lengthen the present corridor without a search. The answer
 * to a search goes through TakePath, which has Join splice it onto the agent's present polygon and
 * queues the slot again if the target changed or nothing connects. Both routes end in SetCorridor
 * and invalidate the stored corner, since it belonged to the old path.
 */
#include "engine/nav/agent_slot.h"

#include <DetourCommon.h>

#include <algorithm>

#include "engine/nav/poly_lookup.h"

namespace engine {
namespace {

// A corridor led on polygon by polygon follows where the target went, not the shortest way
// there: after this many polygons, or beyond this length, the next target is searched again.
constexpr int kMaxLeadOn = 4;
constexpr int kMaxLeadOnLength = 24;

// Walks the links of `from` looking for `to`. A neighbour counts only if the filter also lets
// agents walk on it, and a reference the mesh no longer resolves gives false.
bool Borders(const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolyRef from, dtPolyRef to) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(mesh.getTileAndPolyByRef(from, &tile, &poly))) return false;
  for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
    if (tile->links[k].ref != to) continue;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    return dtStatusSucceed(mesh.getTileAndPolyByRef(to, &toTile, &toPoly)) && Walkable(filter, *toPoly);
  }
  return false;
}

}  // namespace

// The caller sets targetRef and target first. `scratch` needs room for the resulting path, since
// its size is only tested before the corridor is lengthened.
bool AgentSlot::LeadCorridorToTarget(const dtNavMesh& mesh, const dtQueryFilter& filter,
                                     std::vector<dtPolyRef>& scratch) {
  AgentSlot& s = *this;
  const int count = s.corridor->pathCount();
  if (!s.hasCorridor || s.stale || !s.targetRef || count == 0 || !s.corridor->firstPoly()) return false;
  const dtPolyRef* path = s.corridor->path();
  // With a corridor A B C D, a target on C gives n = 3 and leaves A B C; a target on E, bordering
  // D, gives n = 5 and adds E at the end.
  const dtPolyRef* at = std::find(path, path + count, s.targetRef);
  int n = 0;
  if (at != path + count) {
    n = static_cast<int>(at - path) + 1;
  } else if (s.extended < kMaxLeadOn && count < kMaxLeadOnLength && count < static_cast<int>(scratch.size()) &&
             Borders(mesh, filter, path[count - 1], s.targetRef)) {
    n = count + 1;
    ++s.extended;
  } else {
    return false;
  }
  // When the corridor is lengthened, n is one more than the old path holds, so only `count`
  // polygons are copied and the next line fills the last place.
  std::copy(path, path + std::min(n, count), scratch.begin());
  scratch[static_cast<std::size_t>(n - 1)] = s.targetRef;
  s.corridor->SetCorridor(s.target, scratch.data(), n);
  s.status = NavMeshPathStatus::Complete;
  s.arrived = false;
  s.cornerValid = false;
  return true;
}

AgentSlot::PathTaken AgentSlot::TakePath(dtPolyRef searchedTarget, const dtPolyRef* path, int n, bool found,
                                         dtNavMeshQuery& query, std::vector<dtPolyRef>& merged) {
  AgentSlot& s = *this;
  const bool changed = s.targetRef != searchedTarget;
  const PathTaken taken = Join(path, n, found, query, merged);
  // Must follow Join, which clears `queued`. A path to an outdated target is still followed while
  // the new search waits.
  if (taken.searchAgain || changed) s.queued = true;
  return {taken.taken, taken.searchAgain || changed};
}

AgentSlot::PathTaken AgentSlot::Join(const dtPolyRef* path, int n, bool found, dtNavMeshQuery& query,
                                     std::vector<dtPolyRef>& merged) {
  AgentSlot& s = *this;
  s.queued = false;
  s.cornerValid = false;
  // With no path, the corridor shrinks to the polygon the agent stands on, and the answer counts
  // as taken.
  if (!found) {
    s.status = NavMeshPathStatus::Invalid;
    s.hasCorridor = false;
    s.arrived = false;
    s.corridor->Reset(s.corridor->firstPoly(), s.pos);
    return {true, false};
  }
  // The agent kept walking while its request waited: start the path where it stands now.
  const dtPolyRef cur = s.corridor->firstPoly();
  const dtPolyRef* use = path;
  int count = n;
  // If the agent has moved on to C along a new path A B C D, the path is used from C and count is
  // 2.
  const dtPolyRef* found0 = std::find(path, path + n, cur);
  if (found0 != path + n) {
    use = found0;
    count = static_cast<int>(path + n - found0);
  } else {
    // Join through the polygons of its old corridor that lead onto the new path.
    const dtPolyRef* old = s.corridor->path();
    const int nold = s.corridor->pathCount();
    int joined = 0;
    // Finds the first polygon of the old corridor that is also on the new path. Old X Y B and new
    // A B C D meet at i = 2 with a tail of 3, giving X Y B C D. A join too long for `merged` is
    // given up, which leads to another search.
    for (int i = 0; i < nold && !joined; ++i) {
      const dtPolyRef* j = std::find(path, path + n, old[i]);
      if (j == path + n) continue;
      const int tail = static_cast<int>(path + n - j);
      if (i + tail > static_cast<int>(merged.size())) break;
      std::copy(old, old + i, merged.begin());
      std::copy(j, path + n, merged.begin() + i);
      joined = i + tail;
    }
    if (joined) {
      use = merged.data();
      count = joined;
    } else {
      use = nullptr;
    }
  }
  if (!use) {
    // Nothing connects (it walked off the searched area): keep the old path, search again.
    return {false, true};
  }
  float end[3];
  dtVcopy(end, s.target);
  // The path stops short of the present target, either because the search got no further or
  // because the target has since changed. The corridor then ends at the point of its last polygon
  // closest to the target.
  if (use[count - 1] != s.targetRef) {
    s.status = NavMeshPathStatus::Partial;
    query.closestPointOnPoly(use[count - 1], s.target, end, nullptr);
  } else {
    s.status = NavMeshPathStatus::Complete;
  }
  s.corridor->SetCorridor(end, use, count);
  // A searched path renews the allowance of polygons that LeadCorridorToTarget may add.
  s.extended = 0;
  s.hasCorridor = true;
  s.arrived = false;
  s.stale = false;
  return {true, false};
}

}  // namespace engine
