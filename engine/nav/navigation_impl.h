// Private to engine/nav: the module's state, with Detour types. Never include from game code.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/separation.h"

#include "engine/nav/navigation.h"
#include "engine/nav/path_scheduler.h"

namespace engine {

/// One agent as the module moves it. Slots are stable and reused, so corridors are allocated
/// once per slot, never in a steady frame.
struct AgentSlot {
  NavMeshAgent* agent = nullptr;
  const Object* object = nullptr;  // the agent's, for prefetching
  std::unique_ptr<dtPathCorridor> corridor;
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
  float beyondCorner = 0;  // path length from the corner on
  dtPolyRef cornerFrom = 0;  // the corridor's first polygon when the corner was found
  int cornerAge = 0;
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
};

struct Navigation::Impl {
  explicit Impl(const NavigationDef& d);
  ~Impl();

  NavigationDef def;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  std::uint32_t meshVersion = 1;
  int polygons = 0;
  std::vector<AgentSlot> slots;
  Separation separation;
  std::vector<Separation::Body> bodies;  // one per slot, rebuilt each update
  std::vector<char> steering;            // one per slot: steered in this update
  std::vector<int> freeSlots;
  int liveCount = 0;
  PathScheduler scheduler;
  NavigationStats stats;
  int frame = 0;

  int Add(NavMeshAgent& a);
  void Remove(int slot);
  /// Puts the agent on the mesh near `p`; false if the mesh is not within reach.
  bool Place(AgentSlot& s, Vector3 p);
  bool RequestPath(AgentSlot& s, Vector3 target);
  void DropMesh();
  void AfterMeshChange();
  void Steer(AgentSlot& s, int index, float dt);
  Vector3 Extents(const AgentSlot& s) const;
};

}  // namespace engine
