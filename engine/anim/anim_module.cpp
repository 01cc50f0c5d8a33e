#include "engine/anim/anim_module.h"

#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/prefetch.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Index loop over a size taken first: a step may create more components of the type.
template <class T>
void StepAll(Engine& engine) {
  const std::vector<Component*>& all = engine.ComponentsOfExactType<T>();
  const std::size_t n = all.size();
  // A crowd's components and objects lie wherever they were allocated: ask for each component
  // a few steps ahead, and for its object once the component is on its way.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Prefetch(all[i + kAhead], 2);
    if (i + kAhead / 2 < n) Prefetch(&all[i + kAhead / 2]->gameObject(), 4);
    Component* c = all[i];
    if (!c->isActiveAndEnabled()) continue;
    static_cast<T&>(*c).StepFrame();
  }
}

// Which module stepped the current frame: the engine's, so a new engine starts with none.
struct AnimDriver {
  const AnimModule* module = nullptr;
  int frame = -1;
};

AnimDriver& Driver() { return EngineState::Current().Get<AnimDriver>(); }

}  // namespace

AnimModule::~AnimModule() {
  AnimDriver& driver = Driver();
  if (driver.module == this) driver = {};
}

void AnimModule::OnBeginFrame() {
  // Runs before any Update of the frame, so components know to leave the step to us.
  Driver() = {this, Time::frameCount()};
}

void AnimModule::OnFrameSystems() {
  StepAll<Animator>(engine_);
  StepAll<ParticleSystem>(engine_);
  StepAll<AnimationInstance>(engine_);
}

bool AnimModule::Drives(const Engine& engine) {
  const AnimDriver& driver = Driver();
  return driver.module && &driver.module->engine_ == &engine && driver.frame == Time::frameCount();
}

}  // namespace engine
