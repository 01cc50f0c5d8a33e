#include "engine/anim/anim_module.h"

#include <algorithm>
#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/prefetch.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// What a step reads beyond the component itself, asked for ahead of the step.
void PrefetchState(const Component&) {}
void PrefetchState(const Animator& a) { a.PrefetchState(); }

// Index loop over a size taken first: a step may create more components of the type.
template <class T>
void StepAll(Engine& engine) {
  const std::vector<Component*>& all = engine.ComponentsOfExactType<T>();
  const std::size_t n = all.size();
  // A crowd's components lie wherever they were allocated: ask for each component well ahead,
  // then for what its step reads once the component has arrived. Steps do not read the object.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Prefetch(all[i + kAhead], static_cast<int>((sizeof(T) + 63) / 64));
    if (i + kAhead / 2 < n) PrefetchState(static_cast<const T&>(*all[i + kAhead / 2]));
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
  for (const Handle<ParticleSystem>& h : playing_)
    if (ParticleSystem* ps = h.Get()) ps->listed_ = false;
  AnimDriver& driver = Driver();
  if (driver.module == this) driver = {};
}

void AnimModule::OnBeginFrame() {
  // Runs before any Update of the frame, so components know to leave the step to us.
  Driver() = {this, Time::frameCount()};
}

void AnimModule::OnFrameSystems() {
  StepAll<Animator>(engine_);
  // Room for every particle system to play at once, grown with the systems (as a vector grows):
  // a burst of more systems than ever before then allocates nothing.
  const std::size_t systems = engine_.ComponentsOfExactType<ParticleSystem>().size();
  if (playing_.capacity() < systems) playing_.reserve(std::max(systems, 2 * playing_.capacity()));
  StepPlayingParticles();
  StepAll<AnimationInstance>(engine_);
}

void AnimModule::StepWhilePlaying(ParticleSystem& system) {
  if (system.listed_) return;
  system.listed_ = true;
  playing_.emplace_back(system);
}

void AnimModule::StepPlayingParticles() {
  // Stepping plays nothing new, so the list does not grow under the loop.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < playing_.size(); ++i) {
    ParticleSystem* ps = playing_[i].Get();
    if (!ps) continue;  // destroyed while playing
    if (ps->isActiveAndEnabled()) ps->StepFrame();
    if (ps->isPlaying()) {
      playing_[kept++] = playing_[i];
    } else {
      ps->listed_ = false;
    }
  }
  playing_.resize(kept);
}

bool AnimModule::Drives(const Engine& engine) {
  const AnimDriver& driver = Driver();
  return driver.module && &driver.module->engine_ == &engine && driver.frame == Time::frameCount();
}

}  // namespace engine
