// Private to engine/nav: the module's state, with Detour types. Never include from game code.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/agent_slot.h"
#include "engine/nav/navigation.h"
#include "engine/nav/path_scheduler.h"
#include "engine/nav/separation.h"

namespace engine {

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
