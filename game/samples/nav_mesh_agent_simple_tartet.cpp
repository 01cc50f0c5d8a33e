/*
 * Sends its agent to the shared target's current position each frame, and skips the frame while
 * either is missing.
 */
#include "game/samples/nav_mesh_agent_simple_tartet.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/samples/agent_target.h"

void navMeshAgentSimpleTartet::Update() {
  engine::NavMeshAgent* agent = thisAgent.Get();
  engine::Object* target = agentTarget::thisTransform.Get();
  if (!agent || !target) return;
  agent->SetDestination(target->transform().position());
}
