// Private to engine/nav: serves path requests under a per-frame iteration budget with Detour's
// sliced A* on one shared query. Requests wait in a first-come, first-served ring; the head
// request keeps the budget until it is answered, so a long search spans frames but nobody is
// passed over twice: every request is answered after at most (requests ahead of it) searches.
#pragma once

#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

namespace engine {

struct AgentSlot;

class PathScheduler {
 public:
  struct Result {
    int iterations = 0;
    int served = 0;
    int longestWaitFrames = 0;
  };

  /// Sizes the ring and the path buffer (the only allocations).
  void Reserve(int slots, int maxPath);
  /// Queues `slot` (its ticket makes a withdrawn entry harmless).
  void Enqueue(int slot, std::uint32_t ticket, int frame);
  /// Forgets every request (the mesh went away).
  void Clear();
  int waiting() const { return count_; }
  /// A buffer of maxPath polygons for the caller's own use between runs.
  std::vector<dtPolyRef>& scratch() { return merged_; }

  /// Spends at most `budget` iterations; hands each answer to its agent's slot (which alone
  /// writes its fields), reading the slots only for what to search.
  Result Run(int budget, int frame, std::vector<AgentSlot>& slots, dtNavMeshQuery& query, const dtQueryFilter& filter);

 private:
  struct Request {
    int slot;
    std::uint32_t ticket;
    int frame;
  };
  bool Valid(const Request& r, const std::vector<AgentSlot>& slots) const;
  /// Hands the agent the answer to its request (the slot takes it as it can) and queues it
  /// again when it asks. Returns whether it took the path.
  bool Answer(const Request& req, AgentSlot& s, const dtPolyRef* path, int n, bool found, dtNavMeshQuery& query);

  std::vector<Request> ring_;
  int head_ = 0;
  int count_ = 0;
  bool searching_ = false;  // the head request has an unfinished sliced search
  dtPolyRef searchedTarget_ = 0;
  std::vector<dtPolyRef> path_;
  std::vector<dtPolyRef> merged_;
};

}  // namespace engine
