// Maps `current` from the range `range1` onto `range2`, scaled to a hundred, and the rest of
// the hundred, every frame: a value to watch in a scene while tuning.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"

class Kw_Remap : public engine::Component {
 public:
  engine::Vector2 range1{};
  engine::Vector2 range2{};
  float current = 0;
  /// Outputs: (range2.x + (current - range1.x) / (range1.y - range1.x) * (range2.y - range2.x)) * 100,
  /// and 100 - Val. An empty range1 (x == y) divides by zero as the formula does: the outputs are
  /// then infinite or NaN.
  float Val = 0;
  float Percentage = 0;

  /// One step of the mapping, as Update does it.
  void Remap();

 protected:
  void Update() override { Remap(); }
};
