// Private to engine/nav: one agent as the navigation module moves it, and how it takes the
// paths the scheduler finds for it. Only the module and this slot write its fields.
#pragma once

#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vector.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/path_corridor.h"

namespace engine {

class NavMeshAgent;
class Object;

/// One agent as the module moves it. Slots are stable and reused, so corridors are allocated
/// once per slot, never in a steady frame.
struct AgentSlot {
  NavMeshAgent* agent = nullptr;
  Object* object = nullptr;  // the agent's (its Transform is written each update)
  std::unique_ptr<PathCorridor> corridor;
  const void* pathBuffer = nullptr;  // the corridor's, kept here to be fetched ahead
  const void* portalBuffer = nullptr;
  std::uint32_t ticket = 0;  // bumped whenever the slot changes hands or its request is withdrawn
  float pos[3] = {0, 0, 0};
  Vector3 velocity{};
  Vector3 lastWritten{};  // where the module last put the Transform: anything else is a warp
  Vector3 destination{};
  float target[3] = {0, 0, 0};
  dtPolyRef targetRef = 0;
  float remaining = 0;
  // The corner the agent steers for, kept until it crosses into another polygon or nears the
  // corner: along a straight leg the funnel's first corner cannot change.
  float corner[3] = {0, 0, 0};
  float beyondCorner = 0;    // path length from the corner on
  dtPolyRef cornerFrom = 0;  // the corridor's first polygon when the corner was found
  int cornerAge = 0;
  int extended = 0;  // polygons the corridor was led on by without a search, since the last one
  bool cornerValid = false;
  bool cornerIsEnd = false;
  std::uint32_t meshVersion = 0;
  NavMeshPathStatus status = NavMeshPathStatus::Invalid;
  bool onMesh = false;
  bool hasDestination = false;
  bool hasCorridor = false;  // the corridor leads to the destination
  bool arrived = false;
  bool stale = false;
  bool queued = false;
  bool warnedOff = false;
  bool warnedTarget = false;

  /// What became of a path handed to the slot.
  struct PathTaken {
    bool taken;        // the corridor now follows it (or, not found, the slot knows it has none)
    bool searchAgain;  // queued for another search: it walked off the path, or its target
                       // changed during the search (the path serves meanwhile)
  };
  /// Takes the answer to a search for `searchedTarget` (`found` false: there is none), joined
  /// onto where the agent stands now through its old corridor; `scratch` holds the join.
  PathTaken TakePath(dtPolyRef searchedTarget, const dtPolyRef* path, int n, bool found, dtNavMeshQuery& query,
                     std::vector<dtPolyRef>& scratch);
  /// Leads the corridor to the new target (targetRef, target) with no search, when the target's
  /// polygon lies on it (the corridor is cut after that polygon) or borders its last polygon
  /// (the corridor goes on into it, a few times between searches at most, while it is short).
  /// False: the target needs a search.
  bool LeadCorridorToTarget(const dtNavMesh& mesh, const dtQueryFilter& filter, std::vector<dtPolyRef>& scratch);

 private:
  PathTaken Join(const dtPolyRef* path, int n, bool found, dtNavMeshQuery& query, std::vector<dtPolyRef>& merged);
};

}  // namespace engine
