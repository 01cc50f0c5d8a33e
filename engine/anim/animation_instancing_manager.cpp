/*
 * Stores the switch in the current engine's state rather than in a global, so that each engine
 * keeps its own value.
 */
#include "engine/anim/animation_instancing_manager.h"

#include "engine/core/engine_state.h"

namespace engine {
namespace {

struct InstancingSwitch {
  bool on = false;
};

}  // namespace

void AnimationInstancingManager::UseInstancing(bool on) { EngineState::Current().Get<InstancingSwitch>().on = on; }
bool AnimationInstancingManager::IsInstancing() { return EngineState::Current().Get<InstancingSwitch>().on; }

}  // namespace engine
