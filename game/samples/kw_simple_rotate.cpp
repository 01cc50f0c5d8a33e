#include "game/samples/kw_simple_rotate.h"

#include "engine/core/quaternion.h"
#include "engine/core/time.h"

void Kw_SimpleRotate::Start() { thisTrans = &transform(); }

void Kw_SimpleRotate::Update() {
  if (!thisTrans) return;
  const float degrees = static_cast<float>(speed) * 100.0f * engine::Time::deltaTime();
  // About its own axis: the turn is applied on the local side of the rotation.
  thisTrans->SetLocalRotation(thisTrans->localRotation() * engine::Quaternion::Euler(0, 0, degrees));
}
