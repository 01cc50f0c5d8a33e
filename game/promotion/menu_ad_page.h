// The full-screen promotion page: one random portrait (or landscape) picture of the feed, a tap
// on it opens its store link, a close button hides the page. Hidden from its creation until a
// section of the feed is ready; it opens only while the scene lets it (over the menu, never over
// a match), at most once in its scene's life: once per menu visit.
#pragma once

#include <functional>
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
  /// Whether the page may open now (the scene's menu is on screen); none: at any time. A page
  /// due while it says no stays shut: the next menu's page opens instead.
  std::function<bool()> mayOpen;

  /// Seconds from a section's readiness (or the page's creation, when it was ready before) to
  /// the page opening, and for the quick opening.
  static constexpr float kShowDelay = 3.0f;
  static constexpr float kQuickDelay = 0.2f;

  void Awake() override;
  void Openad();
  void Close();
  engine::Routine LoadImg();
  engine::Routine Loadland();
  engine::Routine ShowAdInGamea();
  /// Whether the page has opened in this scene.
  bool opened() const { return opened_; }

  /// A uniform pick, from the promotion's own random stream, among the entries that can be
  /// shown: a picture in their slot, a link, and not a link to this very app. -1 when none.
  static int PickEntry(const std::vector<engine::TextureRef>& sprites, const std::vector<std::string>& links);

 private:
  engine::Routine ShowAfter(bool portrait, float delay);
  bool opened_ = false;
};
