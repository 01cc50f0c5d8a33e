// What lies around the city: a low stone wall just outside the outer streets that keeps the
// player's leader in, then a promenade, a lawn with hedges, a beach and the sea out past the
// camera's far plane, so that a camera at the edge looks at ground and water, never into sky.
#pragma once

#include "game/scenes/city.h"

struct CityBorderDef {
  /// The wall: as high as a person's hip, as thick as a pavement (m). Its collider is what
  /// stops the leader; people never reach it (the navigation mesh ends at the streets).
  float wallHeight = 1.2f;
  float wallThickness = 2.0f;
  /// Widths of the bands beyond the wall, outward (m).
  float promenade = 3.0f;
  float lawn = 23.0f;
  float beach = 3.0f;
  float shallows = 14.0f;
  /// How far the sea reaches beyond the shallows: past the far plane of any view from the city.
  float sea = 600.0f;
  /// Hedges along the lawn, one every `hedgeSpacing` metres of each side, no taller than the
  /// wall so that the camera above the edge sees over them to the leader.
  float hedgeSpacing = 9.0f;
  float hedgeHeight = 1.1f;
};

/// Builds the wall and the land and water around `city` into the current scene; returns the
/// parent of it all.
engine::Object& BuildCityBorder(const CityInfo& city, const CityBorderDef& def = {});
