/*
 * Tracks the current state through one non-owning pointer; while that is null, a static state
 * built on first use answers instead.
 */
#include "engine/core/engine_state.h"

namespace engine {
namespace {

EngineState* g_current = nullptr;

EngineState& ProcessState() {
  static EngineState state;
  return state;
}

}  // namespace

EngineState& EngineState::Current() { return g_current ? *g_current : ProcessState(); }

std::size_t EngineState::NextRecordId() {
  // Ids count up from 0 in order of first request, so they can index records_ directly.
  static std::size_t next = 0;
  return next++;
}

EngineState* EngineState::MakeCurrent(EngineState* state) {
  EngineState* before = g_current;
  g_current = state;
  return before;
}

}  // namespace engine
