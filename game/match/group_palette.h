// The colours of the ten looks the groups wear (the nine computer rows' and the spare look a
// row takes when the player wears its own), in two palettes: the standard one, and one whose
// looks stay apart for players with any of the three kinds of colour-blindness.
#pragma once

#include <array>
#include <span>

#include "engine/core/color.h"
#include "engine/render/material.h"

enum class GroupPalette { Standard, ColourSafe };

inline constexpr int kGroupLookCount = 10;

/// Row r's look (1 to 9) is entry r - 1; the spare look is the last entry.
const std::array<engine::Color, kGroupLookCount>& GroupLookColours(GroupPalette palette);

/// Whether two look colours are too close to tell two crowds apart at a glance (CIE 1976
/// distance in CIELAB under 20).
bool LooksAlike(engine::Color a, engine::Color b);

/// Paints `looks` (rows 1 to 9's in roster order, then the spare) in `palette`, in place: every
/// renderer and preview that wears one of them changes with it. Missing looks are skipped.
void PaintGroupLooks(std::span<const engine::MaterialRef> looks, GroupPalette palette);
