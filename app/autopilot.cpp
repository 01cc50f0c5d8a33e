#include "app/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/screen.h"
#include "engine/services/ads/ad_network.h"
#include "game/agents/kw_follower.h"
#include "game/agents/kw_leader.h"
#include "game/screens/mx_menu.h"
#include "engine/ui/button.h"
#include "game/match/kw_game_manager.h"
#include "game/monetisation/stars_conroller.h"
#include "game/promotion/menu_ad_page.h"
#include "game/scenes/ad_panel.h"
#include "game/scenes/layers.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int kFinger = 0;
// The rating panel's button that sends the stars (beside it, NOT NOW declines).
constexpr const char* kSubmitButton = "Submit";

/// Its own small generator, so that the style never shifts the match's random sequence.
float Unit(std::uint64_t& x) {
  x = x * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<float>(x >> 40) / static_cast<float>(1u << 24);
}
}  // namespace

Autopilot::Autopilot(const AutopilotStyle& style, const AutopilotDef& def)
    : def_(def), style_(style), playAgainLeft_(def.playAgain), randomState_(def.seed ^ 0x9E3779B97F4A7C15ull) {
  Unit(randomState_);  // nearby seeds start far apart
}

AutopilotStyle AutopilotStyle::FromSeed(std::uint64_t seed) {
  std::uint64_t x = seed ^ 0x5DEECE66Dull;
  Unit(x);
  AutopilotStyle s;
  s.caution = 0.1f + 1.6f * Unit(x);
  s.hunting = 6.0f * Unit(x);
  return s;
}

Vector2 Autopilot::FingerStart() const {
  return {def_.fingerStart.x * static_cast<float>(engine::Screen::width()),
          def_.fingerStart.y * static_cast<float>(engine::Screen::height())};
}

void Autopilot::BeforeFrame(double sceneTime) {
  if (tapping_) {  // a tap lifts on the frame after it went down
    Input::TouchUp(kFinger, tapAt_);
    tapping_ = false;
    return;
  }
  if (ClosePromotionPage()) return;
  if (!started_) {
    if (sceneTime < def_.startAfter) return;
    started_ = true;
    Mx_Menu* menu = Mx_Menu::instance.Get();
    engine::Button* play = menu ? menu->playButton.Get() : nullptr;
    if (play && play->gameObject().activeInHierarchy()) {
      Tap(*play);
    } else {
      Input::PressKey(engine::KeyCode::Space);  // released by the session after the frame
    }
    return;
  }
  if (!Kw_GameManager::isGameStarted) {
    if (fingerDown_) Input::TouchUp(kFinger, fingerAt_);
    fingerDown_ = dragging_ = false;
    // The verdict comes before the panels: the results are read from when they are up.
    const Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    if (Kw_GameManager::isGameEnded && manager && manager->resultPending()) {
      endedAt_ = -1;
      return;
    }
    if (Kw_GameManager::isGameEnded && HandleEndPanels(sceneTime)) {
      endedAt_ = -1;  // the results are read once the panels over them are gone
      return;
    }
    if (Kw_GameManager::isGameEnded && playAgainLeft_ > 0) {
      if (endedAt_ < 0) endedAt_ = sceneTime;
      if (sceneTime < endedAt_ + def_.readResultsFor) return;
      // The result panel's PLAY AGAIN is the button that Return would press now.
      for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        if (!b->isDefault || !b->isActiveAndEnabled()) continue;
        Tap(*b);
        --playAgainLeft_;
        // The scene reloads: start again from its menu.
        started_ = false;
        endedAt_ = -1;
        nextDecision_ = nextTurn_ = 0;
        break;
      }
    }
    return;
  }
  // The idle player's finger never goes near the drag pad.
  if (def_.player == PlayerKind::Idle) return;
  if (sceneTime < nextDecision_) return;
  nextDecision_ = sceneTime + def_.decisionInterval;
  if (!fingerDown_) {
    fingerAt_ = FingerStart();
    Input::TouchDown(kFinger, fingerAt_);
    fingerDown_ = true;
    return;  // the drag starts on the next decision, as a real finger's would
  }
  const Vector3 h = def_.player == PlayerKind::Random ? RandomHeading(sceneTime) : ChooseHeading();
  if (h.sqrMagnitude() < 1e-6f) return;
  const Vector2 dir{h.x, h.z};
  if (!dragging_) {
    // The drag pad centres its stick where the drag begins: get past the threshold first.
    dragOrigin_ = fingerAt_ + dir * def_.openingPixels;
    fingerAt_ = dragOrigin_;
    Input::TouchMove(kFinger, fingerAt_);
    dragging_ = true;
    return;
  }
  fingerAt_ = dragOrigin_ + dir * def_.reachPixels;
  Input::TouchMove(kFinger, fingerAt_);
}

bool Autopilot::HandleEndPanels(double sceneTime) {
  AdPanel* ad = engine::FindObjectOfType<AdPanel>();
  if ((ad && ad->showing()) || engine::AdNetwork::Get().queuedShows() > 0) {
    ratingSeenAt_ = -1;  // the rating panel under the ads is read once they are gone
    engine::Button* close = ad ? ad->closeButton.Get() : nullptr;
    const bool there = ad && ad->closable() && close && close->isActiveAndEnabled();
    // A player sees the button appear before tapping it (and it has its place on screen by then).
    if (there && closeSeen_) Tap(*close);
    closeSeen_ = there && !closeSeen_;
    return true;
  }
  closeSeen_ = false;
  StarsConroller* rating = engine::FindObjectOfType<StarsConroller>();
  if (!rating || rating->stars.empty()) {
    ratingStep_ = 0;
    ratingSeenAt_ = -1;
    return false;
  }
  if (ratingSeenAt_ < 0) ratingSeenAt_ = sceneTime;
  if (sceneTime < ratingSeenAt_ + def_.readRatingFor) return true;
  // A finger goes down on the first star, slides to the chosen one, lifts, then taps submit.
  const int chosen = std::clamp(def_.rating, 1, static_cast<int>(rating->stars.size())) - 1;
  auto at = [&](int i) {
    const engine::Image* star = rating->stars[static_cast<std::size_t>(i)].Get();
    const Vector3 p = star ? star->transform().position() : Vector3{};
    return Vector2{p.x, p.y};
  };
  switch (ratingStep_++) {
    case 0: Input::TouchDown(kFinger, at(0)); break;
    case 1: Input::TouchMove(kFinger, at(chosen)); break;
    case 2: Input::TouchUp(kFinger, at(chosen)); break;
    default:
      for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
        if (b->gameObject().name == kSubmitButton && b->isActiveAndEnabled()) {
          Tap(*b);
          break;
        }
      ratingStep_ = 0;
      break;
  }
  return true;
}

bool Autopilot::ClosePromotionPage() {
  const MenuAdPage* page = MenuAdPage::instance.Get();
  engine::Button* close = page && page->gameObject().activeInHierarchy() ? page->CloseBtn.Get() : nullptr;
  if (!close || !close->isActiveAndEnabled()) return false;
  Tap(*close);
  return true;
}

void Autopilot::Tap(const engine::Component& button) {
  // A canvas element's position is its pivot in screen pixels: the middle of the button.
  const Vector3 p = button.transform().position();
  tapAt_ = {p.x, p.y};
  Input::TouchDown(kFinger, tapAt_);
  tapping_ = true;
}

Vector3 Autopilot::RandomHeading(double sceneTime) {
  if (sceneTime >= nextTurn_) {
    const float angle = 6.2831853f * Unit(randomState_);
    randomHeading_ = {std::cos(angle), 0, std::sin(angle)};
    nextTurn_ = sceneTime + def_.randomHoldSeconds * (0.5f + Unit(randomState_));
  }
  return randomHeading_;
}

Vector3 Autopilot::ChooseHeading() const {
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager || manager->data.empty()) return {};
  const Kw_GroupData& me = *manager->data[0];
  engine::Object* body = me.groupLeader.Get();
  if (!body) return {};
  const Vector3 at = body->transform().position();
  const Vector3 facing = body->transform().forward();

  Vector3 pull, push;
  const float sight2 = def_.sightRadius * def_.sightRadius;
  const float danger2 = def_.dangerRadius * def_.dangerRadius;
  engine::Engine::Current().FindObjectsOfType(people_);
  for (Kw_Follower* f : people_) {
    Vector3 d = f->transform().position() - at;
    d.y = 0;
    const float dist2 = d.sqrMagnitude();
    if (dist2 < 0.01f || dist2 > sight2) continue;
    const Kw_GroupData* g = f->isFollowingLeader ? f->data.get() : nullptr;
    if (g && g->groupId == me.groupId) continue;
    const bool threat = g && (g->GroupCount >= me.GroupCount);
    const Vector3 dir = d / std::sqrt(dist2);
    if (threat) {
      // An empty group dies from any touch: run harder.
      // Seen from farther off by a careless player drawn to them.
      if (dist2 < danger2 || style_.caution < 0) push += dir * ((me.GroupCount == 0 ? 4.0f : 1.0f) / dist2);
    } else {
      // People ahead are cheaper to reach than people behind: the leader never stops.
      const float ahead = 1.5f + Vector3::Dot(dir, facing);
      pull += dir * (style_.appetite * (g ? 1.5f : 1.0f) * ahead / dist2);
    }
  }
  // Hunting: head for the weakest computer leader anywhere in the city. Its members join us on
  // the way, and once it is empty one touch of ours kills it.
  if (me.GroupCount >= 1 && style_.hunting > 0) {
    Kw_Leader* prey = nullptr;
    engine::Engine::Current().FindObjectsOfType(leaders_);
    for (Kw_Leader* l : leaders_) {
      if (!l->data || l->data->isDead || l->data->GroupCount >= me.GroupCount) continue;
      if (!prey || l->data->GroupCount < prey->data->GroupCount) prey = l;
    }
    if (prey) {
      Vector3 d = prey->transform().position() - at;
      d.y = 0;
      if (d.sqrMagnitude() > 0.01f) pull += d.normalized() * (style_.hunting * 0.08f);
    }
  }
  Vector3 h = pull - push * (6.0f * style_.caution);
  if (h.sqrMagnitude() < 1e-12f) h = facing;
  h = h.normalized();

  // A wall ahead: turn along it rather than grind into it.
  engine::RaycastHit hit;
  const std::uint32_t walls = 1u << layers::kDefault;
  if (engine::Physics::Raycast(at + Vector3{0, 1, 0}, h, hit, 5.0f, walls, engine::QueryTriggerInteraction::Ignore)) {
    const Vector3 along = Vector3::Cross(Vector3::up(), hit.normal);
    h = (Vector3::Dot(along, h) >= 0 ? along : -along) * 0.8f + hit.normal * 0.2f;
    h.y = 0;
    h = h.normalized();
  }
  return h;
}
