/*
 * Keeps components' delayed calls and running routines, and advances them in Run, calls before
 * routines. Cancelling or stopping only clears an entry's live flag; Run erases dead entries after
 * each loop, which keeps its indexes valid meanwhile. An entry holds its owner twice: the pointer
 * is only compared, while the handle tells whether the owner still exists.
 */
#include "engine/core/scheduler.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void Scheduler::Schedule(Component& owner, std::string_view name, std::function<void()> call, float delay,
                         float period) {
  calls_.push_back({Handle<Component>(owner), &owner, std::string(name), std::move(call),
                    Time::time() + static_cast<double>(delay > 0 ? delay : 0), period, true});
}

void Scheduler::Cancel(const Component& owner, std::string_view name) {
  for (Call& c : calls_)
    if (c.ownerKey == &owner && (name.empty() || c.name == name)) c.live = false;
}

bool Scheduler::IsScheduled(const Component& owner, std::string_view name) const {
  for (const Call& c : calls_)
    if (c.live && c.ownerKey == &owner && c.owner && (name.empty() || c.name == name)) return true;
  return false;
}

// The first step runs here, before the routine joins the list; 0 means it ended or failed in that
// step and nothing was kept.
int Scheduler::Start(Component& owner, Routine routine) {
  const double now = Time::time();
  Running r{Handle<Component>(owner), &owner, nextRoutineId_++, std::move(routine), now, Time::frameCount(), true};
  if (!Step(r, now, Time::frameCount())) return 0;
  routines_.push_back(std::move(r));
  return routines_.back().id;
}

void Scheduler::StopAll(const Component& owner) {
  for (Running& r : routines_)
    if (r.ownerKey == &owner) r.live = false;
}

int Scheduler::routineCount() const {
  int n = 0;
  for (const Running& r : routines_) n += r.live ? 1 : 0;
  return n;
}

bool Scheduler::Step(Running& r, double now, int frame) {
  try {
    if (!r.routine.MoveNext()) return false;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine failed: ") + e.what());
    return false;
  }
  const YieldInstruction& wait = r.routine.Current();
  r.yieldedFrame = frame;
  // Waits count from the time of this step, not from when the last one was due: 0.5 s asked for at
  // 1.03 ends at 1.53.
  r.resumeAt = now;
  if (const auto* s = std::get_if<WaitForSeconds>(&wait)) r.resumeAt = now + s->seconds;
  return true;
}

void Scheduler::Run(double now, int frame) {
  // Calls added while running (by a called operation) wait for the next frame.
  const std::size_t callCount = calls_.size();
  for (std::size_t i = 0; i < callCount; ++i) {
    if (!calls_[i].live) continue;
    if (!calls_[i].owner) {
      calls_[i].live = false;
      continue;
    }
    // Catches up on missed periods: due 1.0, period 0.5 and now 2.1 give three calls (1.0, 1.5,
    // 2.0) and leave 2.5. The slack absorbs rounding in the summed times.
    while (calls_[i].live && calls_[i].due <= now + 1e-9) {
      // Moved out, not copied (a copy may allocate): the vector may grow during the call.
      std::function<void()> call = std::move(calls_[i].call);
      const bool repeats = calls_[i].period > 0;
      if (repeats) {
        calls_[i].due += calls_[i].period;
      } else {
        // Dead before it runs, so IsScheduled inside the call no longer counts this entry.
        calls_[i].live = false;
      }
      call();
      if (repeats) calls_[i].call = std::move(call);
      // The call may have destroyed its owner; without this test the catch-up loop would call
      // again for it.
      if (!calls_[i].owner) calls_[i].live = false;
    }
  }
  std::erase_if(calls_, [](const Call& c) { return !c.live; });

  const std::size_t routineCount = routines_.size();
  for (std::size_t i = 0; i < routineCount; ++i) {
    Running& r = routines_[i];
    if (!r.live) continue;
    if (!r.owner) {
      r.live = false;
      continue;
    }
    const YieldInstruction& wait = r.routine.Current();
    bool ready = true;
    if (std::holds_alternative<WaitForSeconds>(wait)) {
      ready = now + 1e-9 >= r.resumeAt;
    } else if (std::holds_alternative<NextFrame>(wait)) {
      // Keeps a routine started by a call earlier in this same frame from taking its second step
      // at once.
      ready = frame > r.yieldedFrame;
    } else if (const auto* u = std::get_if<WaitUntil>(&wait)) {
      ready = !u->condition || u->condition();
    }
    if (!ready) continue;
    // Step on a moved-out routine: starting another routine inside may grow the vector.
    Running moved = std::move(routines_[i]);
    const bool alive = Step(moved, now, frame);
    // A StopAll during the step marks the list's entry, not the moved-out one, so that flag is
    // read before the entry is overwritten.
    moved.live = moved.live && alive && routines_[i].live;
    routines_[i] = std::move(moved);
  }
  std::erase_if(routines_, [](const Running& r) { return !r.live; });
}

void Scheduler::Clear() {
  calls_.clear();
  routines_.clear();
}

}  // namespace engine
