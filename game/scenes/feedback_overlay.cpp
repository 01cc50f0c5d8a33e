/*
 * Assembles the match feedback's canvas and everything it plays through, then hands the wired
 * component back. The feedback component sits on the canvas object itself, next to the audio
 * source, and holds handles to three labels, the source and two sets of particle bursts. The
 * labels live on the canvas, while the bursts are separate objects in the world. Tuning is read
 * from the settings last, so the settings must be loaded before the scene is built.
 */
#include "game/scenes/feedback_overlay.h"

#include <string>

#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/audio_source.h"
#include "engine/platform/settings.h"
#include "engine/ui/canvas.h"
#include "game/camera/kw_match_feedback.h"
#include "game/scenes/panel_kit.h"

using engine::Object;
using namespace panel_kit;

namespace {

/// A burst in the world that the feedback moves where it plays it.
engine::ParticleSystem& AddBurst(const std::string& name, const engine::ParticleSystemDef& def) {
  // No parent is given, so the burst stays out of the canvas's hierarchy and can be placed at a
  // point in the world.
  Object& o = engine::CreateObject(name);
  return o.AddComponent<engine::ParticleSystem>(def);
}

}  // namespace

Kw_MatchFeedback& BuildFeedbackOverlay(int sortingOrder) {
  Object& canvas = OverlayCanvas(kFeedbackCanvasName, sortingOrder);
  auto& feedback = canvas.AddComponent<Kw_MatchFeedback>();
  // Dereferenced without a check: this relies on OverlayCanvas having put a Canvas on the object.
  feedback.canvas = *canvas.GetComponent<engine::Canvas>();

  // Placed by the feedback in screen pixels each frame; hidden until there is something to say.
  feedback.gainText = Label("Gain", canvas, {kCentre, {}, {140, 64}}, "", {50, look::kWhite});
  feedback.stealText = Label("Steal", canvas, {kCentre, {}, {220, 50}}, "", {34, look::kWhite});
  feedback.bannerText = Label("Banner", canvas, {kCentre, {}, {640, 90}}, "",
                              {60, look::kWhite, engine::TextAnchor::MiddleCenter, true, 4});

  auto& audio = canvas.AddComponent<engine::AudioSource>();
  // No clip is set here and nothing starts by itself; the HUD's looping ambience has a source of
  // its own, so the two do not share playback.
  audio.playOnAwake = false;
  feedback.audio = audio;

  // Sparks thrown wide where a member was taken; a larger, slower blast where a leader fell.
  for (int i = 0; i < 3; ++i)
    feedback.stealBursts.emplace_back(AddBurst("Steal Burst " + std::to_string(i), {.maxParticles = 40,
                                                                                    .burstCount = 18,
                                                                                    .duration = 0.4f,
                                                                                    .startLifetime = 0.5f,
                                                                                    .startSpeed = 7,
                                                                                    .startSize = 0.18f,
                                                                                    .gravityModifier = 0.8f,
                                                                                    .shapeRadius = 0.3f,
                                                                                    .useUnscaledTime = true}));
  // One burst of 80 fits under the cap of 96, leaving 16 to spare. Sparks live 1.1 s, so the
  // second system lets another fall show while the first is still fading. Unscaled time keeps them
  // moving when game time is slowed or stopped.
  for (int i = 0; i < 2; ++i)
    feedback.killBursts.emplace_back(AddBurst("Kill Burst " + std::to_string(i), {.maxParticles = 96,
                                                                                  .burstCount = 80,
                                                                                  .duration = 0.6f,
                                                                                  .startLifetime = 1.1f,
                                                                                  .startSpeed = 9,
                                                                                  .startSize = 0.45f,
                                                                                  .gravityModifier = 0.5f,
                                                                                  .shapeRadius = 0.8f,
                                                                                  .useUnscaledTime = true}));

  const engine::Settings& settings = engine::Settings::Get();
  // These numbers are converted once, at build time; a later change to the settings does not reach
  // them from here.
  feedback.streakSeconds = static_cast<float>(settings.feedbackStreakSeconds);
  feedback.popsPerSecond = static_cast<float>(settings.feedbackPopsPerSecond);
  feedback.shakeDistance = static_cast<float>(settings.feedbackShake);
  feedback.milestones = settings.feedbackMilestones;
  return feedback;
}
