// The frame clock as components read it. The engine writes it; everything else reads it.
// The clock is the current engine's (see engine_state.h): every new Engine starts it from zero.
#pragma once

#include "engine/core/engine_state.h"

namespace engine {

class Time {
 public:
  /// Seconds of scaled time since the current scene loaded. Inside a fixed step this is the
  /// time of that step.
  static float time() { return C().time; }
  /// Scaled duration of this frame; inside a fixed step, the fixed step.
  static float deltaTime() { return C().deltaTime; }
  static float unscaledDeltaTime() { return C().unscaledDeltaTime; }
  /// Unscaled seconds since the process started the engine.
  static double realtimeSinceStartup() { return C().realtime; }
  /// A running average of deltaTime, for display.
  static float smoothDeltaTime() { return C().smoothDeltaTime; }
  static float fixedDeltaTime() { return C().fixedDeltaTime; }
  static float timeScale() { return C().timeScale; }
  static void SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
  static int frameCount() { return C().frameCount; }
  /// Frames per second the game asks for; -1 means as fast as possible.
  static int targetFrameRate() { return C().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }

 private:
  friend class Engine;
  // The whole clock in one record of the engine's state.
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
  static Clock& C() { return EngineState::Current().Get<Clock>(); }
};

}  // namespace engine
