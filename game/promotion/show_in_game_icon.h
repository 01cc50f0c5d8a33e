// The promotion icon: one random icon of the feed that pulses without end; a tap opens its store
// link. Enabled before the icons are ready, it hides itself.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"

class ShowInGameIcon : public engine::Component {
 public:
  engine::TextureRef loadedsprite;
  std::string loadedlink;
  engine::Handle<engine::RawImage> thisimage;

  /// The pulse: toward this scale and back, each way in this many seconds.
  static constexpr float kPulseX = 1.2f, kPulseY = 1.2f, kPulseZ = 1.3f;
  static constexpr float kPulseSeconds = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void OnButtonClick();
  engine::Routine IconAnimation();

 private:
  engine::Vector3 rest_ = engine::Vector3::one();
};
