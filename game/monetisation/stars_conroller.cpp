/*
 * Carries the rating panel from the first touched star to the player's answer. Start numbers the
 * stars, SetStarNumber paints them and keeps the rating, and OnSubmitDown or OnNotNow closes the
 * panel and sends one analytics event. A rating of 0 means no star is chosen yet, so submitting
 * then shows the hint, which ShowTips later takes away.
 */
#include "game/monetisation/stars_conroller.h"

#include <algorithm>

#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/ads/ad_network.h"
#include "engine/services/analytics.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/canvas_group.h"
#include "game/monetisation/mx_ad_manager.h"
#include "game/monetisation/stars.h"

int StarsConroller::shownInProcess = 0;

namespace {
// A new engine is a new process.
engine::StaticReset shownReset{[] { StarsConroller::shownInProcess = 0; }};
}  // namespace

void StarsConroller::Start() {
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (stars[i])
      if (Stars* s = stars[i]->GetComponent<Stars>()) s->id = static_cast<int>(i);
}

void StarsConroller::SetStarNumber(int v) {
  for (int i = 0; i < static_cast<int>(stars.size()); ++i)
    if (engine::Image* image = stars[static_cast<std::size_t>(i)].Get())
      image->color = i < v ? engine::Color{0, 1, 0, 1} : engine::Color{1, 1, 1, 1};
  starNumber = v;
}

void StarsConroller::Update() {
  // An ad shown over the panel has the player's attention; Return is the event system's, which
  // presses NOT NOW only when nothing covers it.
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && engine::AdNetwork::Get().queuedShows() == 0) OnNotNow();
}

void StarsConroller::OnNotNow() {
  // A panel that is already closed reports no second answer.
  if (!gameObject().activeSelf()) return;
  gameObject().SetActive(false);
  engine::Analytics::Event(kAnalyticsEvent, "not now");
}

void StarsConroller::OnSubmitDown() {
  if (starNumber != 0) {
    gameObject().SetActive(false);
    engine::Analytics::Event(kAnalyticsEvent, std::to_string(starNumber) + " stars");
    // A 7 stops here; an 8 goes on to set "save", which keeps Kw_PlayerController from offering
    // the panel again.
    if (starNumber < kHighRating) return;
    engine::PlayerPrefs::SetInt("save", 1);
    if (Mx_ADManager* ads = Mx_ADManager::_instance.Get()) ads->RotateGooglePlay();
    return;
  }
  // A press while the hint is up must not queue a second ShowTips.
  if (isShowing) return;
  if (tips) tips->SetActive(true);
  isShowing = true;
  Invoke("ShowTips", &StarsConroller::ShowTips, kTipsSeconds);
}

void StarsConroller::ShowTips() {
  if (tips) {
    tips->SetActive(false);
    // HintFade wears the alpha down to 0, so without this the next hint would start out invisible.
    if (auto* group = tips->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
  }
  isShowing = false;
}

void HintFade::Update() {
  shown_ += engine::Time::deltaTime();
  // With 3 seconds, 1.5 shown gives alpha 0.5; later times clamp to 0.
  if (auto* group = gameObject().GetComponent<engine::CanvasGroup>())
    group->alpha = std::clamp(1.0f - shown_ / seconds, 0.0f, 1.0f);
}
