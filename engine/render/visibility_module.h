// Tells objects when the main camera starts and stops seeing them: OnBecameVisible and
// OnBecameInvisible go to every component of an object whose renderer's bounds enter or leave
// the camera's view volume. Runs headless exactly as in a window, so a headless match counts
// what a player would see.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace engine {

class Component;
class Renderer;

class VisibilityModule : public EngineModule {
 public:
  void OnVisibility() override;
  void OnSceneUnloaded() override {}
  /// Notifications sent at the last pass (for diagnostics and tests).

 private:
  // Kept from pass to pass, so that a steady frame allocates nothing.
  std::vector<Renderer*> changed_;
  std::vector<Handle<Renderer>> pending_;
  std::vector<Handle<Component>> targets_;
};

}  // namespace engine
