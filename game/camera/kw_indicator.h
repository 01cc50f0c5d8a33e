// A group's badge: its member count and leader name in the group's colour, carried over the
// screen by its marker, which follows the group's leader.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/camera/kw_location_indicator.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_roles.h"

class Kw_Indicator : public GroupBadge {
 public:
  engine::Handle<engine::Text> onScreenText;
  engine::Handle<engine::Text> onScreenName;
  /// The marker that carries the badge; disabled until the set-up binds it to the leader.
  engine::Handle<Kw_LocationIndicator> locationIndicator;
  /// Tinted with the group colour.
  std::vector<engine::Handle<engine::Image>> imageRenders;
  /// Shows the colour of the group's current look, which the members wear: looks are dealt out
  /// at the match start, so it need not be the group colour.
  engine::Handle<engine::Image> lookSwatch;

  /// Becomes the group's badge (its indicatorInstance); the set-up binds it later.
  void AssignTo(const GroupRef& group) override;
  /// Binds the badge to a group: its marker follows the group's leader, in the group's colour.
  void setUpIndicator(const GroupRef& group) override;
  /// Writes the count and the name; called after every change of the group's count.
  void UpdateText();
  /// Tints the images and the name; the count keeps its own colour.
  void ChangeColor(engine::Color color);
  /// Paints the swatch in the group's current look.
  void ShowLook();
  /// Hides the badge for good when its computer leader dies.
  void OnDeath();
  const GroupRef& group() const { return data_; }

 protected:
  void Start() override;

 private:
  GroupRef data_;
};
