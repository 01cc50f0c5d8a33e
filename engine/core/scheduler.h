// Timed calls by operation name (Invoke, InvokeRepeating) and running routines, each owned
// by a component: they end when it is destroyed, and routines also stop when it is disabled.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

class Scheduler {
 public:
  /// Calls `call` after `delay` seconds of scaled time, then every `period` seconds if period > 0.
  void Schedule(Component& owner, std::string_view name, std::function<void()> call, float delay, float period);
  /// Cancels every call of `owner` with this name; an empty name cancels all of its calls.
  void Cancel(const Component& owner, std::string_view name);
  bool IsScheduled(const Component& owner, std::string_view name) const;

  /// Runs the routine to its first wait and keeps it running. Returns its id, 0 when it ended
  /// before a first wait.
  int Start(Component& owner, Routine routine);
  void StopAll(const Component& owner);
  int routineCount() const;
  /// Room for this many routines running at once.
  void ReserveRoutines(std::size_t count) { routines_.reserve(count); }

  /// Runs what is due at `now` (seconds since the scene loaded) on frame `frame`.
  void Run(double now, int frame);
  void Clear();

 private:
  struct Call {
    Handle<Component> owner;
    const Component* ownerKey;
    std::string name;
    std::function<void()> call;
    double due;
    float period;
    bool live;
  };
  struct Running {
    Handle<Component> owner;
    const Component* ownerKey;
    int id;
    Routine routine;
    double resumeAt;
    int yieldedFrame;
    bool live;
  };
  /// Steps a routine once; false when it has ended or failed.
  bool Step(Running& r, double now, int frame);

  std::vector<Call> calls_;
  std::vector<Running> routines_;
  int nextRoutineId_ = 1;
};

}  // namespace engine
