#include "game/agents/kw_particle_controller.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"

void Kw_ParticleController::PlayParticle(engine::Color color) {
  engine::ParticleSystem* p = particle.Get();
  engine::ParticleSystem* e = ember.Get();
  engine::ParticleSystem* s = smoke.Get();
  if (e) e->settings.startColor = color;
  if (s) s->settings.startColor = color;
  if (p) p->settings.startColor = color;
  if (p) p->settings.useUnscaledTime = true;
  if (s) s->settings.useUnscaledTime = true;
  if (e) e->settings.useUnscaledTime = true;
  if (p) p->Play(true);
}

Kw_ParticleController& Kw_ParticleController::AddJoiningBurst(engine::Object& person) {
  engine::Engine& eng = person.engine();
  engine::Object& burstObj = eng.CreateObject("JoiningBurst", &person.transform());
  burstObj.transform().SetLocalPosition({0, 1, 0});  // about chest height

  engine::ParticleSystemDef burst;
  burst.maxParticles = 48;  // room for two overlapping bursts
  burst.burstCount = 20;
  burst.duration = 0.5f;
  burst.startLifetime = 0.6f;
  burst.startSpeed = 4;
  burst.startSize = 0.25f;
  burst.gravityModifier = 0.6f;
  auto& main = burstObj.AddComponent<engine::ParticleSystem>(burst);

  engine::Object& emberObj = eng.CreateObject("Ember", &burstObj.transform());
  engine::ParticleSystemDef sparks;
  sparks.maxParticles = 24;
  sparks.burstCount = 10;
  sparks.duration = 0.5f;
  sparks.startLifetime = 1.0f;
  sparks.startSpeed = 6;
  sparks.startSize = 0.08f;
  sparks.gravityModifier = 1.0f;
  auto& emberPs = emberObj.AddComponent<engine::ParticleSystem>(sparks);

  engine::Object& smokeObj = eng.CreateObject("Smoke", &burstObj.transform());
  engine::ParticleSystemDef puff;
  puff.maxParticles = 16;
  puff.burstCount = 6;
  puff.duration = 0.5f;
  puff.startLifetime = 0.9f;
  puff.startSpeed = 0.8f;
  puff.startSize = 0.6f;
  puff.shapeRadius = 0.4f;
  auto& smokePs = smokeObj.AddComponent<engine::ParticleSystem>(puff);

  auto& controller = person.AddComponent<Kw_ParticleController>();
  controller.particle = &main;
  controller.ember = &emberPs;
  controller.smoke = &smokePs;
  return controller;
}
