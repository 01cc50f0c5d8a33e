#include "engine/anim/animation_instancing_manager.h"

namespace engine {

bool AnimationInstancingManager::instancing_ = false;
StaticReset AnimationInstancingManager::reset_{[] { instancing_ = false; }};

}  // namespace engine
