// An event that a baked clip carries at a time of its own: which clip, when, and the name of
// the receiver's operation it asks for, with one optional argument of each kind.
#pragma once

#include <string>

namespace engine {

struct AnimationEvent {
  int animation = -1;
  float time = 0;
  std::string function;
  int intParameter = 0;
  float floatParameter = 0;
  std::string stringParameter;
};

}  // namespace engine
