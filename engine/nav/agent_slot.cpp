#include "engine/nav/agent_slot.h"

#include <DetourCommon.h>

#include <algorithm>

namespace engine {

AgentSlot::PathTaken AgentSlot::TakePath(dtPolyRef searchedTarget, const dtPolyRef* path, int n, bool found,
                                         dtNavMeshQuery& query, std::vector<dtPolyRef>& merged) {
  AgentSlot& s = *this;
  const bool changed = s.targetRef != searchedTarget;
  const PathTaken taken = Join(path, n, found, query, merged);
  if (taken.searchAgain || changed) s.queued = true;
  return {taken.taken, taken.searchAgain || changed};
}

AgentSlot::PathTaken AgentSlot::Join(const dtPolyRef* path, int n, bool found, dtNavMeshQuery& query,
                                     std::vector<dtPolyRef>& merged) {
  AgentSlot& s = *this;
  s.queued = false;
  s.cornerValid = false;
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
  const dtPolyRef* found0 = std::find(path, path + n, cur);
  if (found0 != path + n) {
    use = found0;
    count = static_cast<int>(path + n - found0);
  } else {
    // Join through the polygons of its old corridor that lead onto the new path.
    const dtPolyRef* old = s.corridor->path();
    const int nold = s.corridor->pathCount();
    int joined = 0;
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
  if (use[count - 1] != s.targetRef) {
    s.status = NavMeshPathStatus::Partial;
    query.closestPointOnPoly(use[count - 1], s.target, end, nullptr);
  } else {
    s.status = NavMeshPathStatus::Complete;
  }
  s.corridor->SetCorridor(end, use, count);
  s.hasCorridor = true;
  s.arrived = false;
  s.stale = false;
  return {true, false};
}

}  // namespace engine
