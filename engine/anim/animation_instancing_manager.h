// The engine-wide switch between drawing the crowd instanced (baked animations played by
// AnimationInstance) and animating each character with its own Animator. Code that supports
// both reads it once when it starts.
#pragma once

namespace engine {

class AnimationInstancingManager {
 public:
  /// The switch outlives scene loads, as the game's scene sets it once; it is the current
  /// engine's, off with each new Engine.
  static void UseInstancing(bool on);
  static bool IsInstancing();
};

}  // namespace engine
