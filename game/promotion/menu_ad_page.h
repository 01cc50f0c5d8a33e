// The full-screen promotion page: one random portrait (or landscape) picture of the feed, a tap
// on it opens its store link, a close button hides the page. Hidden from its creation until a
// section of the feed is ready.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"

class MenuAdPage : public engine::Component {
 public:
  engine::Handle<engine::RawImage> MenuAdImg;
  engine::Handle<engine::Button> CloseBtn;
  static engine::Handle<MenuAdPage> instance;
  bool portraitloaded = false;
  bool iconLoaded = false;
  bool LandscapeLoaded = false;
  std::string url;

  /// Seconds from a section's readiness to the page showing, and for the quick showing.
  static constexpr float kShowDelay = 3.0f;
  static constexpr float kQuickDelay = 0.2f;

  void Awake() override;
  void Openad();
  void Close();
  engine::Routine LoadImg();
  engine::Routine Loadland();
  engine::Routine ShowAdInGamea();

  /// A uniform pick among the entries that can be shown: a picture in their slot and a link.
  /// -1 when there is none.
  static int PickEntry(const std::vector<engine::TextureRef>& sprites, const std::vector<std::string>& links);

 private:
  engine::Routine ShowAfter(bool portrait, float delay);
};
