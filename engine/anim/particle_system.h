// Bursts of short-lived particles simulated on the CPU: each Play emits a burst at the object's
// position, particles fly, fall and age, then vanish. Particles live in world space in one
// buffer sized once (maxParticles), so a steady frame never allocates; a renderer reads
// particles() to draw them.
//
// Stepped once a frame while it plays by the AnimModule when one is added to the engine,
// otherwise by its own Update. Step() may also be called directly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/anim/frame_stepped.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

struct Particle {
  Vector3 position;
  Vector3 velocity;
  /// The system's start colour when the particle was emitted.
  Color color;
  float size = 0;
  float age = 0;
  float lifetime = 0;
};

struct ParticleSystemDef {
  /// Capacity of the buffer; particles beyond it are not emitted. [Limit: >= 0]
  int maxParticles = 64;
  /// Particles emitted at once when a cycle starts.
  int burstCount = 16;
  /// Particles per second emitted during a cycle, besides the burst.
  float rateOverTime = 0;
  /// Seconds of one emission cycle; a looping system starts a new cycle (and burst) after it.
  float duration = 1;
  bool looping = false;
  float startLifetime = 1;
  /// Speed of each particle, in a random direction.
  float startSpeed = 3;
  float startSize = 0.2f;
  Color startColor = Color::white();
  /// Multiplies world gravity (9.81 down); 0 lets particles fly straight.
  float gravityModifier = 0;
  /// Particles start anywhere within this radius of the object's position.
  float shapeRadius = 0.25f;
  /// Advance by unscaled time, so the system plays out whatever the time scale.
  bool useUnscaledTime = false;
  /// Play when the object becomes active.
  bool playOnAwake = false;
  /// Seed of the system's own random sequence (the game's generator is left alone);
  /// 0 picks one from the system's identity.
  std::uint32_t randomSeed = 0;
};

class ParticleSystem : public FrameStepped<ParticleSystem> {
 public:
  explicit ParticleSystem(const ParticleSystemDef& def = {});

  /// Settings; startColor and useUnscaledTime may change at any time, and a larger
  /// maxParticles takes effect at the next Play.
  ParticleSystemDef settings;

  /// Starts a new cycle and emits its burst now, keeping the particles already alive. With
  /// children, every particle system on active objects below this one plays too.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles play out.
  void Stop(bool withChildren = true);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// From Play until emission has ended and the last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// The live particles, for drawing; valid until the next step or Play.
  std::span<const Particle> particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  /// Advances by `dt` seconds: emission, motion, ageing.
  void Step(float dt);
  /// The duration Step uses this frame, by useUnscaledTime.
  float FrameDelta() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimModule;
  template <class Fn>
  void ForEachInTree(bool withChildren, Fn&& fn);
  void PlayOne();
  void Emit(int count);
  float NextRandom();  // uniform in 0 .. 1

  std::vector<Particle> particles_;
  float time_ = 0;
  float emitCarry_ = 0;  // fraction of a particle owed by rateOverTime
  bool playing_ = false;
  bool emitting_ = false;
  bool listed_ = false;  // in its AnimModule's list of playing systems
  std::uint32_t rng_ = 0;
};

}  // namespace engine
