// Receives the animation events that baked clips can carry. The samples need none, so every
// step is empty; it exists so that a character carrying events has somewhere to send them.
#pragma once

#include "engine/anim/animation_event.h"
#include "engine/core/component.h"

class Mx_EventReceiver : public engine::Component {
 public:
  static const char* const log;

  void NewEvent(const engine::AnimationEvent& evt);
};
