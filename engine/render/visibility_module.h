// Tells objects when the main camera starts and stops seeing them: OnBecameVisible and
// OnBecameInvisible go to every component of an object whose renderer's bounds enter or leave
// the camera's view volume. Runs headless exactly as in a window, so a headless match counts
// what a player would see.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Renderer;

class VisibilityModule : public EngineModule {
 public:
  void OnVisibility() override;
  void OnSceneUnloaded() override {}
  /// Notifications sent at the last pass (for diagnostics and tests).
  int lastChanges() const { return lastChanges_; }

 private:
  std::vector<Renderer*> changed_;
  int lastChanges_ = 0;
};

}  // namespace engine
