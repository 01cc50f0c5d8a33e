// Keeps the view clear: the camera casts a ray straight ahead every physics step, and the
// building it hits first is faded almost transparent while the one faded before comes back.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

class Kw_ClearViewer : public engine::Component {
 public:
  /// Every layer but the scanners' (8): a scanner volume must not hide the building behind it.
  static constexpr int kLayerMask = -257;
  /// The layers the ray meets; the scene leaves out whatever must never stop it (the ground).
  int layerMask = kLayerMask;
  static constexpr engine::Color kFaded{1, 1, 1, 0.1f};
  static constexpr engine::Color kOpaque{1, 1, 1, 1};

 protected:
  void FixedUpdate() override;

 private:
  // Own material instances of building renderers, so only that building changes.
  engine::MaterialRef OldMat;
  engine::MaterialRef CurrentMat;
};
