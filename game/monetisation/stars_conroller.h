// The rating panel's controller: the player picks stars by touching them (every star up to the
// one under the finger lights up) and submits; a rating of 8 or more opens the store page and
// the panel is never offered again. Submitting with no star shows a hint for 3 seconds. The
// player may decline instead (NOT NOW, Escape, Return): the panel closes and may be offered
// again at a later end. Each answer is an analytics event.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

class Stars;

class StarsConroller : public engine::Component {
 public:
  /// The star pictures, from the first star.
  std::vector<engine::Handle<engine::Image>> stars;
  /// The hint shown when the player submits without a star.
  engine::Handle<engine::Object> tips;

  /// Ratings from this one up open the store page and are stored for good.
  static constexpr int kHighRating = 8;
  /// Seconds the hint stays.
  static constexpr float kTipsSeconds = 3;

  int StarNumber() const { return starNumber; }
  /// Lights stars 1 to `v` green and the rest white; `v` becomes the rating.
  void SetStarNumber(int v);
  /// The submit button.
  void OnSubmitDown();
  /// The NOT NOW button, and Escape while no ad is over the panel: closes it, stores nothing.
  void OnNotNow();

  /// The analytics event of an answer: "rating" with "not now" or "N stars".
  static constexpr const char* kAnalyticsEvent = "rating";
  /// Times a rating panel came on screen since the process started, whatever scene it was in.
  static int shownInProcess;

 protected:
  void OnEnable() override { ++shownInProcess; }
  void Start() override;
  void Update() override;

 private:
  void ShowTips();
  engine::Handle<Stars> star;  // unused
  int starNumber = 0;
  bool isShowing = false;
};

/// Fades the hint's canvas group from opaque to clear over the hint's seconds while it shows.
class HintFade : public engine::Component {
 public:
  float seconds = StarsConroller::kTipsSeconds;

 protected:
  void OnEnable() override { shown_ = 0; }
  void Update() override;

 private:
  float shown_ = 0;
};
