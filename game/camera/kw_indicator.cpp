/*
 * Shows one group's count and name and switches between two looks. setUpIndicator stores the
 * group, hands its leader to the marker and works out the initials; LateUpdate then reads the
 * marker's isOnScreen and the standings to pick the look, and ShowAsPointer applies it. The texts
 * are written by UpdateText rather than every frame, so whoever changes the group's count has to
 * call it.
 */
#include "game/camera/kw_indicator.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/match/kw_game_manager.h"

void Kw_Indicator::Start() {
  // Parked far off until its marker places it.
  transform().SetPosition({0, 0, 8000});
}

void Kw_Indicator::AssignTo(const GroupRef& group) {
  if (group) group->indicatorInstance = this;
}

void Kw_Indicator::setUpIndicator(const GroupRef& group) {
  data_ = group;
  if (!data_) return;
  if (locationIndicator) {
    // The target goes in before the marker is enabled, because the marker's Start reads it once to
    // find the transform it follows.
    locationIndicator->TargetToIndicate = data_->groupLeader;
    locationIndicator->SetEnabled(true);
  }
  std::vector<std::string> names;
  // The group's own row is left out: its name would match its own first letter and force two
  // letters on it.
  if (const Kw_GameManager* manager = Kw_GameManager::Instance.Get())
    for (const GroupRef& row : manager->data)
      if (row && row != data_) names.push_back(row->LeaderName);
  initials_ = Initials(data_->LeaderName, names);
  ChangeColor(data_->groupColor);
  UpdateText();
}

std::string Kw_Indicator::Initials(const std::string& name, const std::vector<std::string>& names) {
  if (name.empty()) return {};
  // "Rex" beside "Rob" gives "Re"; with no other R it gives "R". A one-letter name stays one
  // letter either way.
  for (const std::string& other : names)
    if (!other.empty() && other[0] == name[0]) return name.substr(0, 2);
  return name.substr(0, 1);
}

void Kw_Indicator::LateUpdate() {
  const Kw_LocationIndicator* marker = locationIndicator.Get();
  if (!data_ || !marker || !marker->isActiveAndEnabled()) return;
  // The group with id 0 keeps its full badge even when off screen.
  bool pointer = !marker->isOnScreen && data_->groupId != 0;
  if (pointer) {
    // The top three keep their full badge wherever they are: they are the ones to chase.
    if (const Kw_GameManager* manager = Kw_GameManager::Instance.Get()) {
      const auto& standings = *manager->sortedDataForUI;
      for (std::size_t i = 0; i < standings.size() && i < 3; ++i)
        if (standings[i] == data_) pointer = false;
    }
  }
  // Parts, scales and text are touched only when the look changes, not every frame.
  if (pointer != pointer_) ShowAsPointer(pointer);
}

void Kw_Indicator::ShowAsPointer(bool pointer) {
  pointer_ = pointer;
  for (const auto& part : fullOnly)
    if (part) part->SetActive(!pointer);
  const float scale = pointer ? pointerScale : 1.0f;
  if (Kw_LocationIndicator* marker = locationIndicator.Get()) {
    marker->boxScale = scale;
    if (marker->UiStational) marker->UiStational->SetLocalScale({scale, scale, 1});
    if (marker->UiRotational) marker->UiRotational->SetLocalScale({scale, scale, 1});
  }
  if (pill) {
    // pointer_ starts false, so the first switch is to the pointer, and the pill still has its
    // full width to remember for the way back.
    if (fullPillWidth_ <= 0) fullPillWidth_ = pill->sizeDelta.x;
    pill->sizeDelta.x = pointer ? pointerPillWidth : fullPillWidth_;
  }
  UpdateText();
}

void Kw_Indicator::UpdateText() {
  if (!data_) return;
  if (onScreenText) {
    // A pointer reads "R 12" where the full badge reads "12".
    onScreenText->text = pointer_ ? initials_ + " " : std::string();
    onScreenText->text += std::to_string(data_->GroupCount);
  }
  if (onScreenName) onScreenName->text = data_->LeaderName;
  ShowLook();
}

void Kw_Indicator::ShowLook() {
  if (data_ && lookSwatch && data_->leaderMaterial) lookSwatch->color = data_->leaderMaterial->color;
}

void Kw_Indicator::ChangeColor(engine::Color color) {
  for (const auto& image : imageRenders)
    if (image) image->color = color;
  if (onScreenName) onScreenName->color = color;
}

void Kw_Indicator::OnDeath() { gameObject().SetActive(false); }
