// The frame clock as components read it. The engine writes it; everything else reads it.
// Every new Engine starts it from zero (see static_reset.h).
#pragma once

#include "engine/core/static_reset.h"

namespace engine {

class Time {
 public:
  /// Seconds of scaled time since the current scene loaded. Inside a fixed step this is the
  /// time of that step.
  static float time() { return time_; }
  /// Scaled duration of this frame; inside a fixed step, the fixed step.
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  /// Unscaled seconds since the process started the engine.
  static double realtimeSinceStartup() { return realtime_; }
  /// A running average of deltaTime, for display.
  static float smoothDeltaTime() { return smoothDeltaTime_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static int frameCount() { return frameCount_; }
  /// Frames per second the game asks for; -1 means as fast as possible.
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

 private:
  friend class Engine;
  static float time_;
  static float deltaTime_;
  static float unscaledDeltaTime_;
  static double realtime_;
  static float smoothDeltaTime_;
  static float fixedDeltaTime_;
  static float timeScale_;
  static int frameCount_;
  static int targetFrameRate_;
  static StaticReset reset_;
};

}  // namespace engine
