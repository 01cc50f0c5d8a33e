// The match countdown: shows the time left as mm:ss and ends the match at zero.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class Kw_GameTimer : public engine::Component {
 public:
  engine::Handle<engine::Text> timeText;
  /// Seconds left; counts down in place and is not reset within a scene.
  float targetTime = 60;

  /// Writes "T-UP!" and ends the match by time-out.
  void timerEnded();
  /// Minutes and whole seconds of a time span, "mm:ss"; hours are not shown.
  static std::string Format(float seconds);

 protected:
  void Update() override;
};
