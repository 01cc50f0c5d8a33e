/*
 * Each enabling draws an entry from the manager's icon lists through MenuAdPage::PickEntry, keeps
 * its picture and link for the tap, and starts the pulse. Awake has to come first, since it
 * supplies the image and the resting scale.
 */
#include "game/promotion/show_in_game_icon.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/application.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/menu_ad_page.h"

void ShowInGameIcon::Awake() {
  thisimage = GetComponent<engine::RawImage>();
  // Read once, not at each enabling: a pulse stopped midway leaves an enlarged scale, which would
  // then become the new rest.
  rest_ = transform().localScale();
}

void ShowInGameIcon::OnEnable() {
  AdManager* manager = AdManager::instance.Get();
  const int r = manager && manager->IconLoaded ? MenuAdPage::PickEntry(manager->Iconlist, manager->IconToList) : -1;
  if (r < 0) {
    // Not ready, or no icon came: nothing to show.
    gameObject().SetActive(false);
    return;
  }
  loadedsprite = manager->Iconlist[static_cast<std::size_t>(r)];
  // The string is a copy, so the tap opens this link even after the manager's lists change.
  loadedlink = manager->IconToList[static_cast<std::size_t>(r)];
  if (thisimage) thisimage->texture = loadedsprite;
  engine::Log::Info(engine::LogValue(loadedlink));
  StartCoroutine(IconAnimation());
}

void ShowInGameIcon::OnButtonClick() { engine::Application::OpenURL(loadedlink); }

engine::Routine ShowInGameIcon::IconAnimation() {
  // Linear, back and forth, for as long as the icon is shown (the routine stops with it).
  const engine::Vector3 rest = rest_;
  const engine::Vector3 peak{rest.x * kPulseX, rest.y * kPulseY, rest.z * kPulseZ};
  float t = 0;
  for (;;) {
    co_await engine::NextFrame{};
    t += engine::Time::deltaTime();
    const float phase = std::fmod(t, 2 * kPulseSeconds) / kPulseSeconds;  // 0..2
    // Folds the second half back: at t = 1.5 the phase is 1.5 and k is 0.5, so a rest x of 1 gives
    // 1.1.
    const float k = phase <= 1 ? phase : 2 - phase;
    transform().SetLocalScale(
        {rest.x + (peak.x - rest.x) * k, rest.y + (peak.y - rest.y) * k, rest.z + (peak.z - rest.z) * k});
  }
}
