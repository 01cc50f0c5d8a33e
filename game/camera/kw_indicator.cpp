/*
 * Shows one group's size, name and colours on its badge. setUpIndicator binds the group that the
 * text and swatch are read from; AssignTo makes the opposite link, from the group to this badge,
 * and leaves data_ alone.
 */
#include "game/camera/kw_indicator.h"

#include <string>

#include "engine/core/object.h"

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
    // The target is set before the marker is enabled, so that it starts out with this group's
    // leader.
    locationIndicator->TargetToIndicate = data_->groupLeader;
    locationIndicator->SetEnabled(true);
  }
  ChangeColor(data_->groupColor);
  UpdateText();
}

// Does nothing until setUpIndicator has bound a group.
void Kw_Indicator::UpdateText() {
  if (!data_) return;
  if (onScreenText) onScreenText->text = std::to_string(data_->GroupCount);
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
