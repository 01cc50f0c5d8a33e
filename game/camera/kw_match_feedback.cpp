#include "game/camera/kw_match_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/audio_clip.h"
#include "engine/render/camera.h"
#include "engine/platform/screen.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_game_manager.h"

using engine::Color;
using engine::Vector3;

namespace {
constexpr Color kGold{1.00f, 0.84f, 0.22f, 1};
constexpr Color kGain{0.55f, 1.00f, 0.55f, 1};
/// A text fades out over this long once it has had its time.
constexpr float kFadeSeconds = 0.3f;
/// A text swells by this much when it changes, and settles back over kPunchSeconds.
constexpr float kPunch = 0.35f;
constexpr float kPunchSeconds = 0.15f;
constexpr float kRimAlpha = 0.72f;
const std::string kNoName;
/// The banner's middle, in reference pixels under the top of the screen: below the clock and
/// the boards, above the player's leader when there is room (a tall screen)...
constexpr float kBannerBelowTop = 290;
/// ...else this far under the leader's head, over the crowd that trails it (a wide screen).
constexpr float kBannerUnderLeader = 170;
/// The room the leader's badge takes over its head.
constexpr float kBadgeTop = 130;

/// 1 + kPunch just after `since` is 0, falling to 1 by kPunchSeconds.
float Punch(float since) { return 1.0f + kPunch * std::clamp(1.0f - since / kPunchSeconds, 0.0f, 1.0f); }

/// 1 until `left` seconds remain of a text's time, then falling to 0 over kFadeSeconds.
float FadeOut(float left) { return std::clamp(left / kFadeSeconds, 0.0f, 1.0f); }

void Show(engine::Text& text, Color color, float alpha, Vector3 at, float scale) {
  text.color = Color{color.r, color.g, color.b, color.a * alpha};
  // The rim fades with the letters: a rim left whole would show through them as a dark blot.
  text.outlineColor.a = kRimAlpha * alpha;
  text.transform().SetPosition(at);
  text.transform().SetLocalScale({scale, scale, 1});
}

/// Writes a number into a label through a buffer of its own: the label's text keeps its room.
void Write(engine::Text& text, const char* format, int value) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, format, value);
  text.text.assign(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

void Hide(engine::Text* text) {
  if (text) text->color.a = 0;
}
}  // namespace

void Kw_MatchFeedback::Start() {
  joins_.window = steals_.window = std::max(0.05f, streakSeconds);
  popLimit_.perSecond = stealLimit_.perSecond = std::max(0.1f, popsPerSecond);
  // Room for the longest text, so that writing one never allocates.
  for (engine::Text* t : {gainText.Get(), stealText.Get(), bannerText.Get()}) {
    if (!t) continue;
    t->text.reserve(64);
    Hide(t);
  }
  std::sort(milestones.begin(), milestones.end());
  for (const engine::AudioClipRef& clip :
       {engine::AudioClip::Join(), engine::AudioClip::Takeover(), engine::AudioClip::Kill(),
        engine::AudioClip::Caught(), engine::AudioClip::Lead(), engine::AudioClip::Milestone()})
    engine::AudioSource::Preload(clip);
}

void Kw_MatchFeedback::LateUpdate() {
  clock_ += engine::Time::unscaledDeltaTime();
  OnEvents(MatchEvents::Unread(), clock_);
  MatchEvents::MarkRead();
  Place(clock_);
}

const Kw_GroupData* Kw_MatchFeedback::Row(int groupId) const {
  const Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) return nullptr;
  for (const GroupRef& row : manager->data)
    if (row && row->groupId == groupId) return row.get();
  return nullptr;
}

void Kw_MatchFeedback::PlayOnce(const engine::AudioClipRef& clip, float pitch) {
  ++sounds_;
  if (audio) audio->PlayOneShot(clip, 1.0f, pitch);
}

void Kw_MatchFeedback::Banner(const char* head, const std::string& tail, Color color, float now) {
  bannerAt_ = now;
  bannerColor_ = color;
  if (!bannerText) return;
  std::string& text = bannerText->text;
  text.assign(head);
  text.append(tail);
}

void Kw_MatchFeedback::Burst(std::vector<engine::Handle<engine::ParticleSystem>>& pool, std::size_t& next,
                             Vector3 where, Color color) {
  if (pool.empty()) return;
  engine::ParticleSystem* burst = pool[next % pool.size()].Get();
  next = (next + 1) % pool.size();
  if (!burst) return;
  burst->transform().SetPosition(where + Vector3{0, 1, 0});
  burst->settings.startColor = color;
  burst->Play(true);
}

void Kw_MatchFeedback::OnEvents(std::span<const MatchEvent> events, float now) {
  clock_ = now;
  int joined = 0, stolen = 0;
  const Kw_GroupData* robbed = nullptr;
  for (const MatchEvent& e : events) {
    switch (e.kind) {
      case MatchEventKind::Join:
        if (e.group == 0) ++joined;
        break;
      case MatchEventKind::Takeover:
        if (e.group != 0) break;
        ++stolen;
        robbed = Row(e.other);
        Burst(stealBursts, nextStealBurst_, e.where, robbed ? robbed->groupColor : kGold);
        break;
      case MatchEventKind::Kill: {
        if (e.group != 0) break;
        const Kw_GroupData* victim = Row(e.other);
        const Color color = victim ? victim->groupColor : kGold;
        Burst(killBursts, nextKillBurst_, e.where, color);
        PlayOnce(engine::AudioClip::Kill());
        Banner("KILL! ", victim ? victim->LeaderName : kNoName, color, now);
        shakeAt_ = now;
        break;
      }
      case MatchEventKind::Caught:
        if (e.other == 0) PlayOnce(engine::AudioClip::Caught());
        break;
      case MatchEventKind::Lead:
        if (e.group != 0 || now - leadAt_ < kLeadEverySeconds) break;
        leadAt_ = crownAt_ = now;
        PlayOnce(engine::AudioClip::Lead());
        Banner("YOU LEAD!", kNoName, kGold, now);
        break;
    }
  }
  if (joined > 0) {
    const int streak = joins_.Add(joined, now);
    popAt_ = now;
    if (popLimit_.Allow(now)) {
      ++pops_;
      PlayOnce(engine::AudioClip::Join(), JoinStreak::Pitch(streak));
    }
    if (gainText) Write(*gainText, "+%d", streak);
  }
  if (stolen > 0) {
    const int streak = steals_.Add(stolen, now);
    popAt_ = now;
    if (stealLimit_.Allow(now)) PlayOnce(engine::AudioClip::Takeover(), JoinStreak::Pitch(streak));
    if (stealText) Write(*stealText, "STEAL +%d", streak);
    if (robbed) stealColor_ = robbed->groupColor;
  }
  CheckMilestones(now);
}

void Kw_MatchFeedback::CheckMilestones(float now) {
  const Kw_GroupData* own = Row(0);
  if (!own || !Kw_GameManager::isGameStarted || Kw_GameManager::isGameEnded) return;
  bool reached = false;
  while (nextMilestone_ < milestones.size() && own->GroupCount >= milestones[nextMilestone_]) {
    reached = true;
    ++nextMilestone_;
  }
  if (!reached) return;
  PlayOnce(engine::AudioClip::Milestone());
  bannerAt_ = now;
  bannerColor_ = kGold;
  if (bannerText) Write(*bannerText, "%d STRONG!", milestones[nextMilestone_ - 1]);
}

float Kw_MatchFeedback::badgeScale() const {
  const float t = clock_ - popAt_;
  if (t < 0 || t >= kPopSeconds) return 1.0f;
  // Already swollen in the frame of the join, fullest a little after, back to 1 at the end.
  return 1.0f + 0.3f * std::sin(engine::mathf::kPi * (0.25f + 0.75f * t / kPopSeconds));
}

Vector3 Kw_MatchFeedback::shakeOffset() const {
  const float t = clock_ - shakeAt_;
  if (shakeDistance <= 0 || t < 0 || t >= kShakeSeconds) return {};
  // A fast wobble that dies away; no random stream is drawn from.
  const float k = shakeDistance * (1.0f - t / kShakeSeconds);
  return {k * std::sin(t * 71.0f), k * 0.6f * std::sin(t * 53.0f + 1.3f), k * 0.4f * std::sin(t * 37.0f + 2.1f)};
}

void Kw_MatchFeedback::Place(float now) {
  engine::Camera* camera = engine::Camera::main();
  if (camera) camera->drawOffset = shakeOffset();

  // The count swells inside its pill: the pill keeps its size, so the marker layout, which
  // keeps badges apart by their size, never sees the pop.
  const Kw_GroupData* own = Row(0);
  if (own && own->indicatorInstance) {
    if (engine::Text* count = own->indicatorInstance->onScreenText.Get()) {
      const float s = badgeScale();
      count->transform().SetLocalScale({s, s, 1});
    }
  }

  // The crown flashes: it swells and settles while it shows.
  if (own && own->crownObj) {
    engine::Object* crown = own->crownObj.Get();
    if (crown_.Get() != crown) {
      crown_ = crown;
      crownScale_ = crown->transform().localScale();
    }
    const float t = now - crownAt_;
    const float k =
        t >= 0 && t < kCrownFlashSeconds ? 1.0f + 0.6f * std::sin(engine::mathf::kPi * t / kCrownFlashSeconds) : 1;
    crown->transform().SetLocalScale(crownScale_ * k);
  }

  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  // The crowd's texts rise from over the player's leader, either side of its badge.
  bool overLeader = false;
  Vector3 leader;
  if (own && camera) {
    if (const engine::Object* body = own->groupLeader.Get()) {
      leader = camera->WorldToScreenPoint(body->transform().position() + Vector3{0, 4, 0});
      overLeader = leader.z > 0;
    }
  }
  const auto rising = [&](engine::Text* text, const JoinStreak& streak, float side, Color color) {
    if (!text) return;
    const float since = streak.SinceLast(now);
    const float left = streak.window + kFadeSeconds - since;
    if (!overLeader || streak.total() == 0 || left <= 0) {
      Hide(text);
      return;
    }
    const float rise = 60.0f * std::min(1.0f, since / streak.window);
    Show(*text, color, FadeOut(left), leader + Vector3{side, 40.0f + rise, 0} * scale, Punch(since));
  };
  // Reference pixels from the badge's middle to each text's: clear of the badge's pill.
  rising(gainText.Get(), joins_, 110, kGain);
  rising(stealText.Get(), steals_, -175, stealColor_);

  if (bannerText) {
    const float since = now - bannerAt_;
    if (since < 0 || since >= kBannerSeconds) {
      Hide(bannerText.Get());
    } else {
      float y = static_cast<float>(engine::Screen::height()) - kBannerBelowTop * scale;
      if (overLeader && y < leader.y + kBadgeTop * scale) y = leader.y - kBannerUnderLeader * scale;
      const Vector3 at{static_cast<float>(engine::Screen::width()) * 0.5f, y, 0};
      Show(*bannerText, bannerColor_, FadeOut(kBannerSeconds - since), at, Punch(since));
    }
  }
}
