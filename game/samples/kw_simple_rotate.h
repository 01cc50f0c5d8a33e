// A spinner: turns its object about its own z axis, `speed` hundred degrees a second.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

class Kw_SimpleRotate : public engine::Component {
 public:
  /// Hundreds of degrees a second; negative turns the other way, 0 stands still.
  int speed = 0;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Transform* thisTrans = nullptr;
};
