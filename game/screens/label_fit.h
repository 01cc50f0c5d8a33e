// Font sizes for labels whose text the game writes at run time (a verdict naming the killer, a
// note on the menu): the largest size, up to the designed one, at which one line fits the
// label's rectangle, so a long text never runs into its neighbours.
#pragma once

#include "engine/ui/text.h"

/// The largest font size up to `largest` at which `label`'s text fits its rectangle's width.
int FittingFontSize(const engine::Text& label, int largest);
