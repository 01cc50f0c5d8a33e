/*
 * Simulates particles in a flat array and keeps emission apart from playback: emitting_ allows new
 * particles, while playing_ stays set as long as emission runs or particles remain. PlayOne starts
 * a cycle with a burst; Step then ages, moves and emits, and clears playing_ when both have ended.
 * Play, Stop and Clear apply one action to this system and, on request, to those below it.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_module.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;

// Visits the particle systems on `t`'s descendants, depth first, skipping inactive subtrees.
template <class Fn>
void VisitDescendants(Transform& t, Fn& fn) {
  for (Transform* child : t.children()) {
    Object& o = child->gameObject();
    if (!o.activeInHierarchy()) continue;
    for (const auto& c : o.components())
      if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) fn(*ps);
    VisitDescendants(*child, fn);
  }
}

}  // namespace

ParticleSystem::ParticleSystem(const ParticleSystemDef& def) : settings(def) {
  particles_.reserve(static_cast<std::size_t>(std::max(0, settings.maxParticles)));
  // Own sequence, so bursts never shift the game's random draws. xorshift needs a non-zero state.
  std::uint32_t seed = settings.randomSeed != 0 ? settings.randomSeed : (handleSlot() + 1u) * 2654435761u;
  rng_ = seed != 0 ? seed : 1u;
}

template <class Fn>
void ParticleSystem::ForEachInTree(bool withChildren, Fn&& fn) {
  // This system is visited without an active check, unlike its descendants; PlayOne makes that
  // check itself.
  fn(*this);
  if (withChildren) VisitDescendants(transform(), fn);
}

void ParticleSystem::Play(bool withChildren) {
  ForEachInTree(withChildren, [](ParticleSystem& ps) { ps.PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEachInTree(withChildren, [](ParticleSystem& ps) {
    ps.emitting_ = false;
    // With nothing left to play out, playback ends here instead of waiting for another step.
    if (ps.particles_.empty()) ps.playing_ = false;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachInTree(withChildren, [](ParticleSystem& ps) {
    ps.particles_.clear();
    if (!ps.emitting_) ps.playing_ = false;
  });
}

void ParticleSystem::PlayOne() {
  if (!isActiveAndEnabled()) return;  // a system that cannot be stepped would freeze mid-burst
  const auto capacity = static_cast<std::size_t>(std::max(0, settings.maxParticles));
  if (particles_.capacity() < capacity) particles_.reserve(capacity);
  playing_ = true;
  emitting_ = true;
  // Time and the owed fraction restart, so a replay does not inherit part of a particle from the
  // previous cycle.
  time_ = 0;
  emitCarry_ = 0;
  Emit(settings.burstCount);
  if (AnimModule* module = gameObject().engine().GetModule<AnimModule>()) module->StepWhilePlaying(*this);
}

float ParticleSystem::NextRandom() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1; 0x800000
  // gives 0.5.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
  const int room = std::max(0, settings.maxParticles) - particleCount();
  const int n = std::clamp(count, 0, room);
  const Vector3 origin = transform().position();
  for (int i = 0; i < n; ++i) {
    // Uniform direction on the sphere; uniform point in the ball of shapeRadius.
    const float z = NextRandom() * 2 - 1;
    const float phi = NextRandom() * 2 * mathf::kPi;
    // Radius of the sphere's slice at height z: z = 0.6 gives r = 0.8, so dir has length 1.
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const Vector3 dir{r * std::cos(phi), z, r * std::sin(phi)};
    const Vector3 offsetDir = Vector3{NextRandom() * 2 - 1, NextRandom() * 2 - 1, NextRandom() * 2 - 1}.normalized();
    // Volume grows with the cube of the radius, so the cube root keeps particles from crowding the
    // centre: a draw of 0.125 gives half the radius, which encloses an eighth of the volume.
    const float radius = settings.shapeRadius * std::cbrt(NextRandom());
    Particle p;
    p.position = origin + offsetDir * radius;
    p.velocity = dir * settings.startSpeed;
    p.color = settings.startColor;
    p.size = settings.startSize;
    p.age = 0;
    p.lifetime = settings.startLifetime;
    particles_.push_back(p);
  }
}

void ParticleSystem::Step(float dt) {
  if (!playing_ || !(dt > 0)) return;
  const Vector3 gravity{0, -kGravity * settings.gravityModifier, 0};
  // The index advances only past survivors. After a removal, slot i holds the former last
  // particle, which has not been aged yet in this step.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();  // order does not matter to drawing
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (emitting_) {
    time_ += dt;
    if (settings.rateOverTime > 0) {
      // At 30 per second and dt 0.02 the carry goes from 0 to 0.6 and emits none, then to 1.2,
      // emits one and keeps 0.2.
      emitCarry_ += settings.rateOverTime * dt;
      const int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    if (time_ >= settings.duration) {
      if (settings.looping && settings.duration > 0) {
        // Keeps the overshoot so cycles do not drift: with a duration of 1, time 1.05 becomes
        // 0.05. A step spanning several cycles still emits a single burst.
        time_ = std::fmod(time_, settings.duration);
        Emit(settings.burstCount);
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::FrameDelta() const {
  return settings.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
}

void ParticleSystem::OnEnable() {
  // PlayOne rather than Play: descendants are not started from here.
  if (settings.playOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  playing_ = false;
  emitting_ = false;
}

}  // namespace engine
