// A directional light (the sun). It shines along its object's forward axis; the first enabled
// one lights the scene, and a soft default sun is used when there is none.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1.0f, 0.97f, 0.90f, 1.0f};
  float intensity = 1.0f;
  /// Light that reaches every face, from the sky above and the ground below.
  Color ambientSky{0.55f, 0.62f, 0.75f, 1.0f};
  Color ambientGround{0.35f, 0.33f, 0.30f, 1.0f};

  /// The light that lights the scene, or null.
  static Light* main();
  /// Direction the light travels, in world space.
  Vector3 direction() const;

  Light();
  ~Light() override;
};

}  // namespace engine
