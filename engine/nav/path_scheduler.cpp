/*
 * Keeps path requests in a circular buffer and feeds the one at the head to Detour's sliced search
 * until the iteration budget runs out. Run drops stale entries, starts a search, advances it, and
 * passes the outcome to the agent's slot through Answer, which may put the request back at the
 * tail. The search state lives in the shared query between calls, with searching_ marking that it
 * belongs to the head entry. Reserve has to give the path buffer room for at least one polygon
 * before Run.
 */
#include "engine/nav/path_scheduler.h"

#include <algorithm>

#include "engine/nav/navigation_impl.h"

namespace engine {

void PathScheduler::Reserve(int slots, int maxPath) {
  const std::size_t want = static_cast<std::size_t>(std::max(16, slots * 2));
  if (ring_.size() < want) {
    // Unroll the ring into the larger buffer.
    std::vector<Request> grown(want);
    for (int i = 0; i < count_; ++i)
      grown[static_cast<std::size_t>(i)] = ring_[(static_cast<std::size_t>(head_ + i)) % ring_.size()];
    ring_.swap(grown);
    head_ = 0;
  }
  if (path_.size() < static_cast<std::size_t>(maxPath)) {
    path_.resize(static_cast<std::size_t>(maxPath));
    merged_.resize(static_cast<std::size_t>(maxPath));
  }
}

void PathScheduler::Enqueue(int slot, std::uint32_t ticket, int frame) {
  // A full ring of 16 asks for 24 slots and so grows to 48; an empty one grows to 16, which also
  // keeps the modulo below from dividing by zero.
  if (count_ == static_cast<int>(ring_.size())) Reserve(count_ + 8, static_cast<int>(path_.size()));
  ring_[(static_cast<std::size_t>(head_ + count_)) % ring_.size()] = {slot, ticket, frame};
  ++count_;
}

void PathScheduler::Clear() {
  head_ = 0;
  count_ = 0;
  searching_ = false;
}

bool PathScheduler::Valid(const Request& r, const std::vector<AgentSlot>& slots) const {
  const AgentSlot& s = slots[static_cast<std::size_t>(r.slot)];
  return s.agent && s.queued && s.ticket == r.ticket;
}

PathScheduler::Result PathScheduler::Run(int budget, int frame, std::vector<AgentSlot>& slots, dtNavMeshQuery& query,
                                         const dtQueryFilter& filter) {
  Result r;
  budget = std::max(1, budget);
  while (budget > 0 && count_ > 0) {
    // A copy, because Answer may enqueue and so reallocate the ring.
    const Request req = ring_[static_cast<std::size_t>(head_)];
    auto pop = [&] {
      head_ = (head_ + 1) % static_cast<int>(ring_.size());
      --count_;
      searching_ = false;
    };
    // Checked again on every pass, so a request withdrawn halfway through its search is dropped
    // and the next one starts afresh.
    if (!Valid(req, slots)) {
      pop();
      continue;
    }
    AgentSlot& s = slots[static_cast<std::size_t>(req.slot)];
    if (!searching_) {
      // Starting a request costs one iteration, so even trivial answers are bounded.
      --budget;
      ++r.iterations;
      const dtPolyRef start = s.corridor->firstPoly();
      // Kept for Answer, since the search may end in a later call, when the slot's target could
      // differ.
      searchedTarget_ = s.targetRef;
      if (!start || !s.targetRef) {
        pop();
        Answer(req, s, nullptr, 0, false, query);
      } else if (start == s.targetRef) {
        pop();
        path_[0] = start;
        Answer(req, s, path_.data(), 1, true, query);
      } else if (dtStatusFailed(query.initSlicedFindPath(start, s.targetRef, s.pos, s.target, &filter))) {
        pop();
        Answer(req, s, nullptr, 0, false, query);
      } else {
        searching_ = true;
        continue;
      }
      ++r.served;
      r.longestWaitFrames = std::max(r.longestWaitFrames, frame - req.frame);
      continue;
    }
    int done = 0;
    const dtStatus status = query.updateSlicedFindPath(budget, &done);
    budget -= done;
    r.iterations += done;
    if (dtStatusInProgress(status)) {
      // Without this the loop would spin forever, as the budget would not shrink.
      if (done == 0) break;  // nothing more can happen this frame
      continue;
    }
    int n = 0;
    // A failed search leaves n at 0 and is answered as not found.
    if (dtStatusSucceed(status)) query.finalizeSlicedFindPath(path_.data(), &n, static_cast<int>(path_.size()));
    // Popped before answering, so that a request queued again lands behind the others and the head
    // is not removed twice.
    pop();
    if (Answer(req, s, path_.data(), n, n > 0, query)) {
      ++r.served;
      r.longestWaitFrames = std::max(r.longestWaitFrames, frame - req.frame);
    }
  }
  return r;
}

bool PathScheduler::Answer(const Request& req, AgentSlot& s, const dtPolyRef* path, int n, bool found,
                           dtNavMeshQuery& query) {
  // The ticket is read from the slot after TakePath, so the new entry matches it; the old frame is
  // kept, so the reported wait counts from the first request.
  const AgentSlot::PathTaken t = s.TakePath(searchedTarget_, path, n, found, query, merged_);
  // Searched again at the back of the queue, as a new request would be.
  if (t.searchAgain) Enqueue(req.slot, s.ticket, req.frame);
  return t.taken;
}

}  // namespace engine
