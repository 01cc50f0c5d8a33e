/*
 * Publishes its own object in a shared static handle, which navMeshAgentSimpleTartet reads every
 * frame.
 */
#include "game/samples/agent_target.h"

#include "engine/core/object.h"
#include "engine/core/static_reset.h"

engine::Handle<engine::Object> agentTarget::thisTransform;
static engine::StaticReset thisTransformReset{[] { agentTarget::thisTransform = nullptr; }};

void agentTarget::Start() { thisTransform = gameObject(); }
