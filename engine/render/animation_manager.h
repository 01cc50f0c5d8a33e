// Holds the baked animation bundle that poses every figure (the instancing switch itself is
// engine/anim's AnimationInstancingManager). The bundle outlives scene loads; loading again
// replaces it. It is the current engine's: each new Engine starts without one.
#pragma once

#include <string>

#include "engine/core/routine.h"
#include "engine/render/animation_bundle.h"

namespace engine {

class AnimationManager {
 public:
  /// The current engine's manager.
  static AnimationManager& Instance();

  /// Loads the bundle file at `path` over a few frames: start it with StartCoroutine. A missing
  /// or damaged file logs one line and leaves the figures in their rest pose.
  Routine LoadAnimationAssetBundle(std::string path);
  /// The same, all at once; returns whether a bundle is now loaded.
  bool LoadNow(const std::string& path);
  bool isLoaded() const { return loaded_; }
  const AnimationBundle& bundle() const { return bundle_; }
  /// Grows each time the bundle changes, so the renderer knows to upload it again.
  int version() const { return version_; }
  void Unload();

 private:
  bool Finish(AnimationBundle&& bundle, const std::string& path);
  AnimationBundle bundle_;
  bool loaded_ = false;
  int version_ = 0;
};

}  // namespace engine
