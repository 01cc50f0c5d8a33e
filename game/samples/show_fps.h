// A frame-rate label: every frame its own object's text shows the rate of the engine's
// smoothed frame duration.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class showFPS : public engine::Component {
 public:
  /// "FPS: " and 1 / `smoothDeltaTime` in the shortest form that reads back exactly; an empty
  /// string before any frame has been measured.
  static std::string Label(float smoothDeltaTime);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Handle<engine::Text> m_text;
};
