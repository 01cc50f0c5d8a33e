// Keeps the view clear: the camera casts a ray straight ahead every physics step, and the
// building it hits first is faded almost transparent while the one faded before comes back.
// A faded building keeps its own hue at a low opacity (the renderer outlines its edges), so the
// streets behind it still read; a restored one gets its own colour back.
// Given a target (the player's leader), it looks at the target instead, from the camera to
// its feet, middle and head, and fades every building on those lines: a leader behind two
// buildings in a row stays in sight.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"

class Kw_ClearViewer : public engine::Component {
 public:
  /// Every layer but the scanners' (8): a scanner volume must not hide the building behind it.
  static constexpr int kLayerMask = -257;
  /// A faded building's opacity.
  static constexpr float kFadedAlpha = 0.1f;
  /// The layers the ray meets; the scene leaves out whatever must never stop it (the ground).
  int layerMask = kLayerMask;
  /// What must stay in sight; when empty, the ray runs straight ahead.
  engine::Handle<engine::Transform> target;
  /// The target's height: the lines run to its feet, its middle and its head.
  float targetHeight = 1.8f;

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  void ClearAhead();
  void ClearTowardTarget();
  void Fade(const engine::MaterialRef& m) const;
  void Restore(const engine::MaterialRef& m) const;
  /// The colour a building's material had at Start; white for one not seen then.
  engine::Color OwnColour(const engine::Material* m) const;

  // Own material instances of building renderers, so only that building changes.
  engine::MaterialRef OldMat;
  engine::MaterialRef CurrentMat;
  // With a target: the buildings faded at the last step, and this step's (reused buffers).
  std::vector<engine::MaterialRef> faded_, fading_;
  std::vector<engine::RaycastHit> hits_;
  // The layers the buildings stand on, as of Start: the lines to the target fade only
  // buildings, so they need not look through the crowd on the other layers.
  std::uint32_t buildingLayers_ = 0;
  // Each building material's own colour as of Start, sorted by material.
  std::vector<std::pair<const engine::Material*, engine::Color>> own_;
};
