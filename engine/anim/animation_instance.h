// Playback of one character of an instanced crowd: which baked animation (by index) it plays,
// a cross-fade to another, and a pause flag. It keeps time only; the renderer that draws the
// instanced crowd reads the indices, times and fade progress from here.
//
// Stepped once a frame by the AnimModule when one is added to the engine, otherwise by its own
// Update.
#pragma once

#include <cstddef>

#include "engine/anim/frame_stepped.h"
#include "engine/core/component.h"
#include "engine/core/time.h"

namespace engine {

class AnimationInstance : public FrameStepped<AnimationInstance> {
 public:
  /// Playback rate.
  float speed = 1;

  /// Plays the animation at once from its start and unpauses. A negative index is logged and ignored.
  void PlayAnimation(int index);
  /// Fades from what plays to `index` over `duration` seconds and unpauses; with nothing
  /// playing, or a duration <= 0, it plays at once.
  void CrossFade(int index, float duration);
  /// Paused from creation until an animation is played, and after Pause.
  bool IsPaused() const { return paused_; }
  void Pause() { paused_ = true; }
  /// Resumes what was playing; does nothing when nothing was ever played.
  void Resume() { paused_ = current_ < 0; }

  /// The animation shown; -1 before the first play.
  int currentAnimation() const { return current_; }
  /// Seconds into the current animation.
  float currentTime() const { return time_; }
  /// The animation faded to; -1 when no fade runs.
  int nextAnimation() const { return next_; }
  float nextTime() const { return nextTime_; }
  /// 0 .. 1 through the fade; 0 when none runs.
  float crossFadeProgress() const;

  void Step(float dt);
  /// The duration Step uses this frame: scaled time.
  float FrameDelta() const { return Time::deltaTime(); }
  float FrameDelta(const FrameDeltas& d) const { return d.scaled; }
  std::size_t stepBytes() const { return sizeof(AnimationInstance); }

 private:
  int current_ = -1;
  float time_ = 0;
  int next_ = -1;
  float nextTime_ = 0;
  float fadeElapsed_ = 0;
  float fadeDuration_ = 0;
  bool paused_ = true;
};

}  // namespace engine
