/*
 * Advances the clock of the shown animation and, during a cross-fade, a second clock for the
 * incoming one, which replaces the first when the fade completes.
 */
#include "engine/anim/animation_instance.h"

#include <algorithm>
#include <string>

#include "engine/anim/anim_module.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

void AnimationInstance::PlayAnimation(int index) {
  if (index < 0) {
    Log::Warning("AnimationInstance: no animation " + std::to_string(index));
    return;
  }
  current_ = index;
  time_ = 0;
  next_ = -1;
  nextTime_ = fadeElapsed_ = fadeDuration_ = 0;
  paused_ = false;
}

void AnimationInstance::CrossFade(int index, float duration) {
  if (current_ < 0 || duration <= 0) {
    PlayAnimation(index);
    return;
  }
  if (index < 0) {
    Log::Warning("AnimationInstance: no animation " + std::to_string(index));
    return;
  }
  next_ = index;
  nextTime_ = 0;
  fadeElapsed_ = 0;
  fadeDuration_ = duration;
  paused_ = false;
}

float AnimationInstance::crossFadeProgress() const {
  if (next_ < 0) return 0;
  // fadeDuration_ is above zero whenever next_ is set, because CrossFade hands other durations to
  // PlayAnimation.
  return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

void AnimationInstance::Step(float dt) {
  if (paused_ || current_ < 0 || !(dt > 0)) return;
  const float rate = dt * speed;
  time_ += rate;
  if (next_ >= 0) {
    nextTime_ += rate;
    // The fade runs at the playback rate too: with speed 2, a 0.5 second fade ends after 0.25
    // seconds of dt.
    fadeElapsed_ += rate;
    if (fadeElapsed_ >= fadeDuration_) {
      current_ = next_;
      time_ = nextTime_;
      next_ = -1;
      nextTime_ = fadeElapsed_ = fadeDuration_ = 0;
    }
  }
}

}  // namespace engine
