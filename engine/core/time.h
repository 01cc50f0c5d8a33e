// The frame clock as components read it. The engine writes it; everything else reads it.
// Every new Engine starts it from zero (see static_reset.h).
#pragma once

#include "engine/core/static_reset.h"

namespace engine {

class Time {
 public:
  /// Seconds of scaled time since the current scene loaded. Inside a fixed step this is the
  /// time of that step.
  static float time() { return clock_.time; }
  /// Scaled duration of this frame; inside a fixed step, the fixed step.
  static float deltaTime() { return clock_.deltaTime; }
  static float unscaledDeltaTime() { return clock_.unscaledDeltaTime; }
  /// Unscaled seconds since the process started the engine.
  static double realtimeSinceStartup() { return clock_.realtime; }
  /// A running average of deltaTime, for display.
  static float smoothDeltaTime() { return clock_.smoothDeltaTime; }
  static float fixedDeltaTime() { return clock_.fixedDeltaTime; }
  static float timeScale() { return clock_.timeScale; }
  static void SetTimeScale(float scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
  static int frameCount() { return clock_.frameCount; }
  /// Frames per second the game asks for; -1 means as fast as possible.
  static int targetFrameRate() { return clock_.targetFrameRate; }
  static void SetTargetFrameRate(int fps) { clock_.targetFrameRate = fps; }

 private:
  friend class Engine;
  // The whole clock in one record, so that a new engine starts it over in one assignment.
  struct Clock {
    float time = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double realtime = 0;
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    int frameCount = 0;
    int targetFrameRate = -1;
  };
  static Clock clock_;
  static StaticReset reset_;
};

}  // namespace engine
