// The update and promotion dialog: a card with a title, a picture, OK and Close, over a shade.
// Hidden until the ad manager decides to show it; on a canvas of its own over the game's
// screens and the rating panel, under the ads.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"

class _TipsAD;

struct TipsPanelRefs {
  engine::Handle<engine::Object> root;
  engine::Handle<_TipsAD> tips;
};

TipsPanelRefs BuildTipsPanel(int sortingOrder = 25);
