/*
 * Builds a person's joining burst out of three particle systems and fires it in a given colour.
 * AddJoiningBurst nests the ember and smoke objects under the main burst's object and stores all
 * three systems in a controller on the person. PlayParticle relies on that nesting: it writes
 * settings to each system but starts just the main one.
 */
#include "game/agents/kw_particle_controller.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"

void Kw_ParticleController::PlayParticle(engine::Color color) {
  engine::ParticleSystem* p = particle.Get();
  engine::ParticleSystem* e = ember.Get();
  engine::ParticleSystem* s = smoke.Get();
  // Colour and time mode are written before Play, so that the burst starts with them.
  if (e) e->settings.startColor = color;
  if (s) s->settings.startColor = color;
  if (p) p->settings.startColor = color;
  if (p) p->settings.useUnscaledTime = true;
  if (s) s->settings.useUnscaledTime = true;
  if (e) e->settings.useUnscaledTime = true;
  // The true argument makes the main system start the ones below it too, so ember and smoke need
  // no call of their own; without a main system nothing plays.
  if (p) p->Play(true);
}

// Each call adds another burst tree and another controller, so call it once per person.
Kw_ParticleController& Kw_ParticleController::AddJoiningBurst(engine::Object& person) {
  engine::Engine& eng = person.engine();
  engine::Object& burstObj = eng.CreateObject("JoiningBurst", &person.transform());
  burstObj.transform().SetLocalPosition({0, 1, 0});  // about chest height

  // A burst of colour, sparks that fly farther and fall faster, and a slow puff.
  auto& main = burstObj.AddComponent<engine::ParticleSystem>(
      engine::ParticleSystemDef{.maxParticles = 48,  // room for two overlapping bursts
                                .burstCount = 20,
                                .duration = 0.5f,
                                .startLifetime = 0.6f,
                                .startSpeed = 4,
                                .startSize = 0.25f,
                                .gravityModifier = 0.6f});
  // At 6 units a second for 1 s an ember could cover 6 units before gravity is counted, against 4
  // x 0.6 = 2.4 for the main burst. The 24 slots hold two bursts of 10.
  engine::Object& emberObj = eng.CreateObject("Ember", &burstObj.transform());
  auto& emberPs = emberObj.AddComponent<engine::ParticleSystem>(engine::ParticleSystemDef{.maxParticles = 24,
                                                                                          .burstCount = 10,
                                                                                          .duration = 0.5f,
                                                                                          .startLifetime = 1.0f,
                                                                                          .startSpeed = 6,
                                                                                          .startSize = 0.08f,
                                                                                          .gravityModifier = 1.0f});
  // At its start speed a puff covers just 0.8 x 0.9 = 0.72 units, so it stays near the person. The
  // 16 slots hold two bursts of 6.
  engine::Object& smokeObj = eng.CreateObject("Smoke", &burstObj.transform());
  auto& smokePs = smokeObj.AddComponent<engine::ParticleSystem>(engine::ParticleSystemDef{.maxParticles = 16,
                                                                                          .burstCount = 6,
                                                                                          .duration = 0.5f,
                                                                                          .startLifetime = 0.9f,
                                                                                          .startSpeed = 0.8f,
                                                                                          .startSize = 0.6f,
                                                                                          .shapeRadius = 0.4f});

  auto& controller = person.AddComponent<Kw_ParticleController>();
  controller.particle = &main;
  controller.ember = &emberPs;
  controller.smoke = &smokePs;
  return controller;
}
