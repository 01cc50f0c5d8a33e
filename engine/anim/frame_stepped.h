// The once-a-frame step that animators, particle systems and animation players share: the
// AnimModule steps them when the engine has one, otherwise each steps itself in its Update.
// A component deriving from FrameStepped<Self> provides Step(float) and FrameDelta().
#pragma once

#include "engine/anim/anim_module.h"
#include "engine/core/component.h"

namespace engine {

template <class Derived>
class FrameStepped : public Component {
 public:
  /// One frame's step, by the component's own clock.
  void StepFrame() {
    Derived& self = static_cast<Derived&>(*this);
    self.Step(self.FrameDelta());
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
