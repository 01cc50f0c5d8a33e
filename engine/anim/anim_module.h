// Steps every animator and instanced-animation player of an engine once a frame, at the
// per-frame systems moment, in creation order, and every particle system while it plays, in the
// order they started (each system's step touches only itself). Without this module each of
// those components steps itself in its own Update; with it, they leave the stepping to the module.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace engine {

class ParticleSystem;

class AnimModule : public EngineModule {
 public:
  explicit AnimModule(Engine& engine) : engine_(engine) {}
  ~AnimModule() override;
  AnimModule(const AnimModule&) = delete;
  AnimModule& operator=(const AnimModule&) = delete;

  void OnBeginFrame() override;
  void OnFrameSystems() override;

  /// Whether a module added to `engine` steps its animation this frame.
  static bool Drives(const Engine& engine);
  /// Steps `system` once a frame until it stops playing; a crowd's idle systems then cost nothing.
  void StepWhilePlaying(ParticleSystem& system);

 private:
  void StepPlayingParticles();

  Engine& engine_;
  std::vector<Handle<ParticleSystem>> playing_;
};

}  // namespace engine
