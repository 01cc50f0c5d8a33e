// Answers what the player's crowd does with sound, text and bursts: each person who joins pops
// the player's badge and adds to a "+N" rising from the crowd, with a pop whose pitch climbs
// with the streak; members taken from a rival get a burst, a swoop and a "STEAL +N" of their
// own; a leader the player kills gets a bigger burst, a "KILL! name" banner and a shake of the
// drawn view; being caught, taking the lead and reaching a size milestone each get a sound,
// the last two a banner (and the lead a flash of the crown).
//
// It only reads the match: the events of the frame (match_events.h, which it empties), the roster, the camera.
// It changes nothing the match reads and draws from no random stream, so a seeded match plays
// the same with it as without it. Its texts and bursts are preallocated: a frame allocates
// nothing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/platform/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/camera/join_streak.h"
#include "game/camera/sound_rate_limit.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_events.h"

class Kw_MatchFeedback : public engine::Component {
 public:
  /// Plays the effects; none: silent.
  engine::Handle<engine::AudioSource> audio;
  /// The canvas the texts are on: their offsets are in its reference pixels.
  engine::Handle<engine::Canvas> canvas;
  /// "+N" for people joining, "STEAL +N" for members taken, and the banner (kills, the lead,
  /// milestones). Each may be missing.
  engine::Handle<engine::Text> gainText;
  engine::Handle<engine::Text> stealText;
  engine::Handle<engine::Text> bannerText;
  /// Bursts placed where a member was taken or a leader killed, used in turn.
  std::vector<engine::Handle<engine::ParticleSystem>> stealBursts;
  std::vector<engine::Handle<engine::ParticleSystem>> killBursts;

  /// Gains closer together than this add up (feedbackStreakSeconds).
  float streakSeconds = 0.8f;
  /// The join pop plays at most this often (feedbackPopsPerSecond).
  float popsPerSecond = 8;
  /// How far a kill shakes the drawn view, in world units (feedbackShake).
  float shakeDistance = 0.35f;
  /// Crowd sizes that show a banner the first time a match reaches them, increasing.
  std::vector<int> milestones{25, 50, 100, 200};

  /// How long each thing shows, in seconds.
  static constexpr float kPopSeconds = 0.25f;
  static constexpr float kBannerSeconds = 1.6f;
  static constexpr float kShakeSeconds = 0.35f;
  static constexpr float kCrownFlashSeconds = 0.6f;
  /// The lead's sound and banner come at most this often: a lead that changes hands at each
  /// ranking does not chime at each.
  static constexpr float kLeadEverySeconds = 3.0f;

  /// What the feedback shows now; for tests and the screenshots' check.
  int shownGain() const { return joins_.Running(clock_); }
  int shownSteal() const { return steals_.Running(clock_); }
  /// Pops played since the scene loaded, and sounds of each other kind.
  int popsPlayed() const { return pops_; }
  int soundsPlayed() const { return sounds_; }
  /// Scale of the count on the player's badge now: above 1 while it pops.
  float badgeScale() const;
  /// The view's shake now, in world units.
  engine::Vector3 shakeOffset() const;

  /// The events of one frame, at the feedback's clock `now`: what LateUpdate does with the
  /// frame's events. Public for tests that feed it a sequence.
  void OnEvents(std::span<const MatchEvent> events, float now);

 protected:
  void Start() override;
  /// After every contact and ranking of the frame, before the view is drawn.
  void LateUpdate() override;

 private:
  const Kw_GroupData* Row(int groupId) const;
  void PlayOnce(const engine::AudioClipRef& clip, float pitch = 1.0f);
  void Banner(const char* head, const std::string& tail, engine::Color color, float now);
  void Burst(std::vector<engine::Handle<engine::ParticleSystem>>& pool, std::size_t& next, engine::Vector3 where,
             engine::Color color);
  void Place(float now);
  void CheckMilestones(float now);

  float clock_ = 0;
  JoinStreak joins_, steals_;
  SoundRateLimit popLimit_, stealLimit_;
  float bannerAt_ = -100, popAt_ = -100, shakeAt_ = -100, crownAt_ = -100, leadAt_ = -100;
  std::size_t nextStealBurst_ = 0, nextKillBurst_ = 0, nextMilestone_ = 0;
  engine::Handle<engine::Object> crown_;
  engine::Vector3 crownScale_{1, 1, 1};
  engine::Color bannerColor_ = engine::Color::white();
  engine::Color stealColor_ = engine::Color::white();
  int pops_ = 0, sounds_ = 0;
};
