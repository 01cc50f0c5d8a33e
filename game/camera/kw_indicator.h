// A group's badge: its member count and leader name in the group's colour.
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/match/kw_group_data.h"

class Kw_Indicator : public engine::Component {
 public:
  engine::Handle<engine::Text> onScreenText;
  engine::Handle<engine::Text> onScreenName;

  void setUpIndicator(const GroupRef& group);
  /// Writes the count and the name; called after every change of the group's count.
  void UpdateText();
  void ChangeColor(engine::Color color);
  /// Hides the badge for good when its computer leader dies.
  void OnDeath();
  const GroupRef& group() const { return data_; }

 protected:
  void Start() override;

 private:
  GroupRef data_;
};
