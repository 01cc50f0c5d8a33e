#include "game/agents/kw_animation_controller.h"

#include <string_view>

#include "engine/anim/animation_instancing_manager.h"

namespace {

// The animator state played for each requested number; empty for numbers that play nothing.
std::string_view StateName(int state) {
  switch (state) {
    case Kw_AnimationController::kIdle: return "Idle";
    case Kw_AnimationController::kWalking: return "Walking";
    case Kw_AnimationController::kRunning: return "Running";
    default: return {};
  }
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> Kw_AnimationController::CharacterController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    engine::AnimatorControllerDef def;
    engine::AnimatorLayerDef layer;
    auto addState = [&layer](const char* name, float length) {
      engine::AnimatorStateDef state;
      state.name = name;
      state.length = length;
      layer.states.push_back(std::move(state));
    };
    addState("Idle", 2.4f);  // lengths match the baked clips, so either path poses alike
    addState("Walking", 1.0f);
    addState("Running", 0.6f);
    layer.defaultState = "Idle";
    def.layers.push_back(std::move(layer));
    return engine::AnimatorController::Create(def);
  }();
  return controller;
}

void Kw_AnimationController::Start() {
  // The navigation agent or the movement code moves the character, never the animation.
  if (engine::Animator* animator = thisAnimator.Get()) animator->applyRootMotion = false;
}

void Kw_AnimationController::FixedUpdate() {
  // The common case, nothing asked, costs no look-up of the animator.
  if (currentAnimState != lastAnimState && thisAnimator) AnimUpdate();
}

void Kw_AnimationController::AnimUpdate() {
  if (currentAnimState == lastAnimState) return;
  const std::string_view state = StateName(currentAnimState);
  if (!state.empty()) {
    thisAnimator->Play(state);
    // The baked clips are stored in the animator's state order: idle, walking, running.
    if (thisInstance && engine::AnimationInstancingManager::IsInstancing())
      thisInstance->PlayAnimation(currentAnimState);
  }
  lastAnimState = currentAnimState;
}
