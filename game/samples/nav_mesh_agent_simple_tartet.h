// A navigation test rig: every frame its agent is sent toward the shared agentTarget, whether
// or not the target moved (each send costs a path request; that is what the rig measures).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/nav/nav_mesh_agent.h"

class navMeshAgentSimpleTartet : public engine::Component {
 public:
  engine::Handle<engine::NavMeshAgent> thisAgent;

 protected:
  void Update() override;
};
