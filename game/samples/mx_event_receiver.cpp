/*
 * Accepts an animation event and does nothing with it.
 */
#include "game/samples/mx_event_receiver.h"

const char* const Mx_EventReceiver::log = "Receive Event";

void Mx_EventReceiver::NewEvent(const engine::AnimationEvent& /*evt*/) {}
