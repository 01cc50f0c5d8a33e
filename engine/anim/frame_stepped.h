// The once-a-frame step that animators, particle systems and animation players share: the
// AnimModule steps them when the engine has one, otherwise each steps itself in its Update.
// A component deriving from FrameStepped<Self> provides Step(float) and FrameDelta(); a loop
// over many passes the frame's durations, read once, to FrameDelta(const FrameDeltas&).
#pragma once

#include "engine/anim/anim_module.h"
#include "engine/core/component.h"
#include "engine/core/time.h"

namespace engine {

/// The frame's scaled and unscaled durations.
struct FrameDeltas {
  float scaled = 0;
  float unscaled = 0;
  static FrameDeltas Now() { return {Time::deltaTime(), Time::unscaledDeltaTime()}; }
};

template <class Derived>
class FrameStepped : public Component {
 public:
  /// One frame's step, by the component's own clock.
  void StepFrame() {
    Derived& self = static_cast<Derived&>(*this);
    self.Step(self.FrameDelta());
  }
  /// The same with the frame's durations read once by the caller.
  void StepFrame(const FrameDeltas& d) {
    Derived& self = static_cast<Derived&>(*this);
    self.Step(self.FrameDelta(d));
  }

 protected:
  void Update() override {
    if (AnimModule::Drives(gameObject().engine())) {
      Component::Update();  // the module steps us from now on: leave the frame's Update for good
      return;
    }
    StepFrame();
  }
};

}  // namespace engine
