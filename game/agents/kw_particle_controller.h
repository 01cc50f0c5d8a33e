// Plays the burst a person gives off when it joins a group, tinted in that group's colour.
#pragma once

#include "engine/anim/particle_system.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class Kw_ParticleController : public engine::Component {
 public:
  /// The main burst; played together with the particle systems below it.
  engine::Handle<engine::ParticleSystem> particle;
  engine::Handle<engine::ParticleSystem> ember;
  engine::Handle<engine::ParticleSystem> smoke;

  /// Tints the three systems in `color` and plays the burst on unscaled time, so it plays out
  /// whatever the game's time scale. A missing system is skipped.
  void PlayParticle(engine::Color color);

  /// Builds the burst under `person` (a "JoiningBurst" child holding "Ember" and "Smoke") and
  /// adds a controller wired to it. For the person template.
  static Kw_ParticleController& AddJoiningBurst(engine::Object& person);
};
