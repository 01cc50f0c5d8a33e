/*
 * Drives a navigating character with a two-state controller. Start finds the agent on its own
 * object and fires "Run", taking the controller out of its default "Idle"; Update then follows the
 * target and fires "Idle" when close. "Run" is fired only in Start.
 */
#include "game/samples/kw_agent_test.h"

#include <utility>

#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace {

constexpr float kCloseEnough = 2.0f;

}  // namespace

// The controller is built on the first call and shared by every later caller. The condition names
// must match the parameter names for the triggers to work.
std::shared_ptr<const engine::AnimatorController> Kw_AgentTest::RigController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    engine::AnimatorControllerDef def;
    def.parameters = {{"Run", engine::AnimatorParameterType::Trigger, 0},
                      {"Idle", engine::AnimatorParameterType::Trigger, 0}};
    engine::AnimatorLayerDef layer;
    for (auto [name, length] : {std::pair{"Idle", 2.4f}, std::pair{"Running", 0.6f}}) {
      engine::AnimatorStateDef state;
      state.name = name;
      state.length = length;
      layer.states.push_back(std::move(state));
    }
    layer.defaultState = "Idle";
    engine::AnimatorTransitionDef run{.from = "Idle", .to = "Running", .conditions = {{"Run"}}, .duration = 0.15f};
    engine::AnimatorTransitionDef idle{.from = "Running", .to = "Idle", .conditions = {{"Idle"}}, .duration = 0.15f};
    layer.transitions = {run, idle};
    def.layers.push_back(std::move(layer));
    return engine::AnimatorController::Create(def);
  }();
  return controller;
}

void Kw_AgentTest::Start() {
  thisAgent = gameObject().GetComponent<engine::NavMeshAgent>();
  if (engine::Animator* animator = charAnimator.Get()) animator->SetTrigger("Run");
}

void Kw_AgentTest::Update() {
  // Without a target the whole step is skipped, so the agent gets no new destination.
  engine::Object* goal = target.Get();
  if (!goal) return;
  const engine::Vector3 where = goal->transform().position();
  if (engine::NavMeshAgent* agent = thisAgent.Get()) agent->SetDestination(where);
  if (engine::Animator* animator = charAnimator.Get();
      animator && engine::Vector3::Distance(where, transform().position()) < kCloseEnough)
    animator->SetTrigger("Idle");
}
