// The game's statics that a new engine starts without: its instances, counters and
// once-per-process flags. (The engine's own state is no static: it lives in the Engine's
// EngineState, see engine_state.h.)
//
// Each such static registers its reset once, beside its definition:
//
//   int Counter::count = 0;
//   static engine::StaticReset countReset{[] { Counter::count = 0; }};
//
// and every Engine runs all of them as it is built, so a session, a test fixture and a second
// engine in the same process all start from the same defaults, with no list to keep up to date.
// Hazard: put the registration in the source file that defines the state (not in a header or a
// file of its own), so the linker keeps it whenever the state itself is used.
#pragma once

#include <functional>

namespace engine {

class StaticReset {
 public:
  /// Registers `reset`; runs with every later ResetAll. Meant for namespace-scope statics.
  explicit StaticReset(std::function<void()> reset);
  StaticReset(const StaticReset&) = delete;
  StaticReset& operator=(const StaticReset&) = delete;

  /// Runs every registered reset, in the order registered. Engine's constructor calls it.
  static void ResetAll();
};

}  // namespace engine
