// The rating panel (the player's leader offers it at the end of a match): a row of stars that
// light up as a finger or the mouse passes over them, a submit button, a NOT NOW button that
// declines, and a hint that fades.
// Hidden until offered; on a canvas of its own over the game's screens and under the ads.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class StarsConroller;

struct RatingPanelRefs {
  engine::Handle<engine::Object> starWin;
  engine::Handle<StarsConroller> controller;
  engine::Handle<engine::Button> submit;
  /// Declines: the panel closes (Return presses it too).
  engine::Handle<engine::Button> notNow;
};

/// Stars in the row: more than the rating that opens the store page, so that it can be picked.
inline constexpr int kRatingStars = 10;

RatingPanelRefs BuildRatingPanel(int sortingOrder = 20);
