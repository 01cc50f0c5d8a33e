// How the scene shader draws the walls and roofs of boxes painted VertexPaint::Facade: a grid
// of windows, one per bay and floor, some of them lit. The game gives its style to the
// RenderModule; the default draws plain walls.
#pragma once

#include "engine/core/color.h"

namespace engine {

struct FacadeStyle {
  /// Height of a floor and width of a bay along the wall (m). [Limit: > 0 for windows; either
  /// one 0 or less draws plain walls]
  float floorHeight = 0;
  float bayWidth = 0;
  /// The window within its bay and its floor, as fractions of each: from left to right and
  /// from bottom to top.
  float windowLeft = 0.25f, windowRight = 0.75f;
  float windowBottom = 0.3f, windowTop = 0.8f;
  /// No window below this height (m): the ground floor's doors and shop fronts.
  float lowestWindow = 0;
  /// Pane colours, unlit and lit, and how much of them covers the wall's own colour (0..1).
  Color pane{0.34f, 0.50f, 0.68f};
  Color litPane{0.78f, 0.90f, 1.00f};
  float paneCover = 0.85f;
  /// Share of the windows that are lit (0..1), picked by a hash of each window's place.
  float litShare = 0.2f;
  /// Roofs are the wall colour times this.
  float roofShade = 1.0f;
};

}  // namespace engine
