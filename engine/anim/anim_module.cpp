#include "engine/anim/anim_module.h"

#include <algorithm>
#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/prefetch.h"
#include "engine/core/time.h"
#include "engine/ecs/system.h"

namespace engine {
namespace {

// A step reads only its own component, not the object: each is asked for `ahead` components
// before its step, a lead of more than one memory wait (a step is short), and only the lines
// that a step reads.
template <class T, std::size_t ahead>
void StepAll(Engine& engine, const FrameDeltas& deltas) {
  ForEach<T>(
      engine, [&deltas](T& c) { c.StepFrame(deltas); },
      PrefetchAhead<ahead>([](const T& next) { PrefetchRange(&next, next.stepBytes()); }));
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
  // The frame's durations are read once for every step of the frame.
  const FrameDeltas deltas = FrameDeltas::Now();
  StepAll<Animator, 24>(engine_, deltas);
  // Room for every particle system to play at once, grown with the systems (as a vector grows):
  // a burst of more systems than ever before then allocates nothing.
  const std::size_t systems = engine_.ComponentsOfExactType<ParticleSystem>().size();
  if (playing_.capacity() < systems) playing_.reserve(std::max(systems, 2 * playing_.capacity()));
  StepPlayingParticles();
  StepAll<AnimationInstance, 40>(engine_, deltas);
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
