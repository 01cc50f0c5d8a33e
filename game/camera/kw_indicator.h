// A group's badge: its member count and leader name in the group's colour, carried over the
// screen by its marker, which follows the group's leader. A rival out of sight and outside the
// top three shows as a small pointer instead: its initial and its count, without the name, so
// that far groups do not crowd the screen's edges.
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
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
  /// The parts only the full badge shows (the name, the ring).
  std::vector<engine::Handle<engine::Object>> fullOnly;
  /// The pill behind the count: wider as a pointer, for the initial beside the count.
  engine::Handle<engine::RectTransform> pill;
  /// The pointer's size against the full badge's.
  float pointerScale = 0.75f;
  float pointerPillWidth = 116;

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
  /// Whether it shows as a small pointer this frame.
  bool isPointer() const { return pointer_; }
  /// The letters a pointer shows for `name`: its first, or its first two where another of
  /// `names` starts with the same letter.
  static std::string Initials(const std::string& name, const std::vector<std::string>& names);

 protected:
  void Start() override;
  /// Chooses between the badge and the pointer before the marker places it.
  void LateUpdate() override;

 private:
  void ShowAsPointer(bool pointer);
  GroupRef data_;
  std::string initials_;
  bool pointer_ = false;
  float fullPillWidth_ = 0;
};
