// The process-wide switch between drawing the crowd instanced (baked animations played by
// AnimationInstance) and animating each character with its own Animator. Code that supports
// both reads it once when it starts.
#pragma once

#include "engine/core/static_reset.h"

namespace engine {

class AnimationInstancingManager {
 public:
  static void UseInstancing(bool on) { instancing_ = on; }
  static bool IsInstancing() { return instancing_; }

 private:
  // Static on purpose: the switch outlives scene loads, as the game's scene sets it once.
  // Off again with each new Engine.
  static bool instancing_;
  static StaticReset reset_;
};

}  // namespace engine
