#include "engine/nav/path_scheduler.h"

#include <DetourCommon.h>

#include <algorithm>

#include "engine/nav/navigation_impl.h"

namespace engine {

void PathScheduler::Reserve(int slots, int maxPath) {
  const std::size_t want = static_cast<std::size_t>(std::max(16, slots * 2));
  if (ring_.size() < want) {
    // Unroll the ring into the larger buffer.
    std::vector<Request> grown(want);
    for (int i = 0; i < count_; ++i) grown[static_cast<std::size_t>(i)] = ring_[(static_cast<std::size_t>(head_ + i)) % ring_.size()];
    ring_.swap(grown);
    head_ = 0;
  }
  if (path_.size() < static_cast<std::size_t>(maxPath)) {
    path_.resize(static_cast<std::size_t>(maxPath));
    merged_.resize(static_cast<std::size_t>(maxPath));
  }
}

void PathScheduler::Enqueue(int slot, std::uint32_t ticket, int frame) {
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

PathScheduler::Result PathScheduler::Run(int budget, int frame, std::vector<AgentSlot>& slots,
                                         dtNavMeshQuery& query, const dtQueryFilter& filter) {
  Result r;
  budget = std::max(1, budget);
  while (budget > 0 && count_ > 0) {
    const Request req = ring_[static_cast<std::size_t>(head_)];
    auto pop = [&] {
      head_ = (head_ + 1) % static_cast<int>(ring_.size());
      --count_;
      searching_ = false;
    };
    if (!Valid(req, slots)) {
      pop();
      continue;
    }
    AgentSlot& s = slots[static_cast<std::size_t>(req.slot)];
    if (!searching_) {
      // Starting a request costs one iteration, so even trivial answers are bounded.
      --budget;
      ++r.iterations;
      const dtPolyRef start = s.corridor->getFirstPoly();
      searchedTarget_ = s.targetRef;
      if (!start || !s.targetRef) {
        pop();
        Finish(s, nullptr, 0, false, query);
      } else if (start == s.targetRef) {
        pop();
        path_[0] = start;
        Finish(s, path_.data(), 1, true, query);
      } else if (dtStatusFailed(query.initSlicedFindPath(start, s.targetRef, s.pos, s.target, &filter))) {
        pop();
        Finish(s, nullptr, 0, false, query);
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
      if (done == 0) break;  // nothing more can happen this frame
      continue;
    }
    int n = 0;
    if (dtStatusSucceed(status))
      query.finalizeSlicedFindPath(path_.data(), &n, static_cast<int>(path_.size()));
    pop();
    const bool changed = s.targetRef != searchedTarget_;
    const bool answered = Finish(s, path_.data(), n, n > 0, query);
    if (answered) {
      ++r.served;
      r.longestWaitFrames = std::max(r.longestWaitFrames, frame - req.frame);
    }
    if (!answered || changed) {
      // The destination moved during the search (this path serves meanwhile), or the agent
      // walked off the searched area: search again, at the back of the queue.
      s.queued = true;
      Enqueue(req.slot, s.ticket, req.frame);
    }
  }
  return r;
}

bool PathScheduler::Finish(AgentSlot& s, const dtPolyRef* path, int n, bool found,
                           dtNavMeshQuery& query) {
  s.queued = false;
  s.cornerValid = false;
  if (!found) {
    s.status = NavMeshPathStatus::Invalid;
    s.hasCorridor = false;
    s.arrived = false;
    s.corridor->reset(s.corridor->getFirstPoly(), s.pos);
    return true;
  }
  // The agent kept walking while its request waited: start the path where it stands now.
  const dtPolyRef cur = s.corridor->getFirstPoly();
  const dtPolyRef* use = path;
  int count = n;
  const dtPolyRef* found0 = std::find(path, path + n, cur);
  if (found0 != path + n) {
    use = found0;
    count = static_cast<int>(path + n - found0);
  } else {
    // Join through the polygons of its old corridor that lead onto the new path.
    const dtPolyRef* old = s.corridor->getPath();
    const int nold = s.corridor->getPathCount();
    int joined = 0;
    for (int i = 0; i < nold && !joined; ++i) {
      const dtPolyRef* j = std::find(path, path + n, old[i]);
      if (j == path + n) continue;
      const int tail = static_cast<int>(path + n - j);
      if (i + tail > static_cast<int>(merged_.size())) break;
      std::copy(old, old + i, merged_.begin());
      std::copy(j, path + n, merged_.begin() + i);
      joined = i + tail;
    }
    if (joined) {
      use = merged_.data();
      count = joined;
    } else {
      use = nullptr;
    }
  }
  if (!use) {
    // Nothing connects (it walked off the searched area): keep the old path, search again.
    s.queued = true;
    return false;
  }
  float end[3];
  dtVcopy(end, s.target);
  if (use[count - 1] != s.targetRef) {
    s.status = NavMeshPathStatus::Partial;
    query.closestPointOnPoly(use[count - 1], s.target, end, nullptr);
  } else {
    s.status = NavMeshPathStatus::Complete;
  }
  s.corridor->setCorridor(end, use, count);
  s.hasCorridor = true;
  s.arrived = false;
  s.stale = false;
  return true;
}

}  // namespace engine
