// A navigation test rig with a character: at start it fires "Run" on its animator, every
// frame it sends its agent toward `target`, and while within 2 units of it fires "Idle".
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"

class Kw_AgentTest : public engine::Component {
 public:
  engine::Handle<engine::Object> target;
  engine::Handle<engine::Animator> charAnimator;
  engine::Handle<engine::NavMeshAgent> thisAgent;

  /// The character's controller: "Running" (the default) and "Idle", switched by the triggers
  /// "Run" and "Idle".
  static std::shared_ptr<const engine::AnimatorController> RigController();

 protected:
  void Start() override;
  void Update() override;
};
