// Steps every animator, particle system and instanced-animation player of an engine once a
// frame, at the per-frame systems moment, in creation order. Without this module each of those
// components steps itself in its own Update; with it, they leave the stepping to the module.
#pragma once

#include "engine/core/engine.h"

namespace engine {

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

 private:
  Engine& engine_;
};

}  // namespace engine
