// The frame clock as components read it. The engine writes it; everything else reads it.
#pragma once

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
  static inline float time_ = 0;
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double realtime_ = 0;
  static inline float smoothDeltaTime_ = 0;
  static inline float fixedDeltaTime_ = 0.02f;
  static inline float timeScale_ = 1;
  static inline int frameCount_ = 0;
  static inline int targetFrameRate_ = -1;
};

}  // namespace engine
