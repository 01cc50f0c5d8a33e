/*
 * Encloses a finished city with a solid wall and lays scenery around it. BuildCityBorder replaces
 * bad values first, then works outward from the city's bounds: the wall's inner faces stand on the
 * bounds, the ground bands follow from its outer face, each starting where the last one ended, and
 * hedges line the middle of the lawn. All of it hangs under the one object that is returned. The
 * city's bounds must be filled in beforehand, since every position is derived from them.
 */
#include "game/scenes/city_border.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/scenes/layers.h"

using engine::Color;
using engine::Object;
using engine::Vector3;

namespace {

constexpr float kMostHedges = 400;

// An area on the ground plane, with x0, z0 as its low corner.
struct Rect {
  float x0, z0, x1, z1;
};

CityBorderDef Sanitised(const CityBorderDef& in) {
  CityBorderDef d = in;
  const CityBorderDef defaults;
  // The callers pass the negation of the accepted range, so a NaN, which fails every comparison,
  // is also replaced.
  auto fix = [](float& value, float fallback, bool bad, const char* what) {
    if (!bad) return;
    engine::Log::Warning(std::string("BuildCityBorder: bad ") + what + "; using the default");
    value = fallback;
  };
  fix(d.wallHeight, defaults.wallHeight, !(d.wallHeight > 0 && d.wallHeight <= 20), "wall height");
  fix(d.wallThickness, defaults.wallThickness, !(d.wallThickness > 0 && d.wallThickness <= 20), "wall thickness");
  // Zero is a valid width and simply leaves the band out.
  auto band = [&fix](float& value, float fallback, const char* what) {
    fix(value, fallback, !(value >= 0 && value <= 5000), what);
  };
  band(d.promenade, defaults.promenade, "promenade width");
  band(d.lawn, defaults.lawn, "lawn width");
  band(d.beach, defaults.beach, "beach width");
  band(d.shallows, defaults.shallows, "shallows width");
  band(d.sea, defaults.sea, "sea width");
  fix(d.hedgeSpacing, defaults.hedgeSpacing, !(d.hedgeSpacing >= 1), "hedge spacing");
  // Must come after the wall height has been settled, because it is the upper limit here.
  fix(d.hedgeHeight, defaults.hedgeHeight, !(d.hedgeHeight > 0 && d.hedgeHeight <= d.wallHeight), "hedge height");
  return d;
}

/// A flat piece of ground over `r`, on the ground layer and with no collider: nothing walks it.
void Ground(Object& parent, const Rect& r, const engine::MaterialRef& look) {
  if (r.x1 - r.x0 <= 0 || r.z1 - r.z0 <= 0) return;
  Object& o = engine::CreateObject(look->name, &parent.transform());
  o.SetLayer(layers::kGround);
  o.transform().SetPosition({(r.x0 + r.x1) * 0.5f, 0, (r.z0 + r.z1) * 0.5f});
  auto& mesh = o.AddComponent<engine::MeshRenderer>();
  mesh.mesh = engine::MeshKind::Ground;
  mesh.size = {r.x1 - r.x0, 1, r.z1 - r.z0};
  mesh.SetSharedMaterial(look);
}

/// The ring between `inner` and `outer` metres outside `lo`..`hi`, as four pieces that meet
/// without overlapping: pieces of ground drawn over each other at one height flicker.
void Ring(Object& parent, Vector3 lo, Vector3 hi, float inner, float outer, const engine::MaterialRef& look) {
  // Lets a band of zero width pass without creating objects.
  if (outer <= inner) return;
  // The north and south pieces take the corners, and the other two fit between them. For bounds of
  // -69 to 69, inner 1 and outer 5, the north piece covers x -74 to 74 and z 70 to 74, the east
  // piece x 70 to 74 and z -70 to 70.
  Ground(parent, {lo.x - outer, hi.z + inner, hi.x + outer, hi.z + outer}, look);  // north, with its corners
  Ground(parent, {lo.x - outer, lo.z - outer, hi.x + outer, lo.z - inner}, look);  // south, with its corners
  Ground(parent, {hi.x + inner, lo.z - inner, hi.x + outer, hi.z + inner}, look);  // east
  Ground(parent, {lo.x - outer, lo.z - inner, lo.x - inner, hi.z + inner}, look);  // west
}

// `at` is the middle of the box's underside: the mesh is raised by half its height. No collider is
// added; the wall adds its own to the object returned.
Object& Box(Object& parent, const char* name, Vector3 at, Vector3 size, const engine::MaterialRef& look) {
  Object& o = engine::CreateObject(name, &parent.transform());
  o.transform().SetPosition(at);
  auto& mesh = o.AddComponent<engine::MeshRenderer>();
  mesh.mesh = engine::MeshKind::Box;
  mesh.size = size;
  mesh.center = {0, size.y * 0.5f, 0};
  mesh.SetSharedMaterial(look);
  return o;
}

}  // namespace

Object& BuildCityBorder(const CityInfo& city, const CityBorderDef& input) {
  const CityBorderDef def = Sanitised(input);
  Object& border = engine::CreateObject("City border");
  const Vector3 lo = city.boundsMin, hi = city.boundsMax;
  const Vector3 mid = (lo + hi) * 0.5f;
  const float w = hi.x - lo.x, d = hi.z - lo.z, t = def.wallThickness, h = def.wallHeight;

  // The wall: a body of warm stone under a paler coping. The north and south sides run over
  // the corners. Only the body's box is solid.
  auto stone = std::make_shared<engine::Material>("City wall", Color{0.78f, 0.70f, 0.60f});
  auto coping = std::make_shared<engine::Material>("City wall coping", Color{0.93f, 0.90f, 0.84f});
  // At most half the wall, so that a very low one keeps a body: a height of 0.3 gives 0.15 of
  // each, a height of 3 gives 2.8 under 0.2.
  const float copingHeight = std::min(0.2f, h * 0.5f), lip = 0.15f;
  struct Side {
    Vector3 at, size;
  };
  // Each centre lies half a thickness outside the bounds, which puts the inner face on them. The
  // east and west sides are just the city's depth long, so they end where the other two begin.
  const Side sides[] = {{{mid.x, 0, hi.z + t / 2}, {w + 2 * t, h, t}},
                        {{mid.x, 0, lo.z - t / 2}, {w + 2 * t, h, t}},
                        {{hi.x + t / 2, 0, mid.z}, {t, h, d}},
                        {{lo.x - t / 2, 0, mid.z}, {t, h, d}}};
  for (const Side& side : sides) {
    Object& wall = Box(border, "City wall", side.at, {side.size.x, h - copingHeight, side.size.z}, stone);
    auto& box = wall.AddComponent<engine::BoxCollider>();
    // The full side, not the shortened body that is drawn, so the wall is solid up to the top of
    // the coping.
    box.size = side.size;
    box.center = {0, h / 2, 0};
    // The longer horizontal side tells which way the wall runs. The lip is added across the
    // thickness at both faces, so a 1 m wall gets a 1.3 m coping, and the length is unchanged.
    const Vector3 top{side.size.x + (side.size.x > side.size.z ? 0 : 2 * lip), copingHeight,
                      side.size.z + (side.size.z > side.size.x ? 0 : 2 * lip)};
    Box(border, "City wall coping", side.at + Vector3{0, h - copingHeight, 0}, top, coping);
  }

  // The land and the water, band by band outward from the wall's outer face.
  const std::array<std::pair<float, Color>, 5> bands = {{{def.promenade, {0.76f, 0.70f, 0.58f}},
                                                         {def.lawn, {0.44f, 0.66f, 0.36f}},
                                                         {def.beach, {0.94f, 0.87f, 0.66f}},
                                                         {def.shallows, {0.42f, 0.76f, 0.88f}},
                                                         {def.sea, {0.24f, 0.54f, 0.80f}}}};
  static constexpr const char* kNames[] = {"Promenade", "Lawn", "Beach", "Shallows", "Sea"};
  // Distances are measured from the city's bounds, and the wall fills the first `t` metres.
  float from = t;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // The material's name also becomes the name of the band's ground objects.
    auto look = std::make_shared<engine::Material>(kNames[i], bands[i].second);
    Ring(border, lo, hi, from, from + bands[i].first, look);
    from += bands[i].first;
  }

  // Hedges down the middle of the lawn, in three greens, beside every side.
  if (def.lawn >= 4) {
    const std::array<engine::MaterialRef, 3> greens = {
        std::make_shared<engine::Material>("Hedge", Color{0.30f, 0.58f, 0.28f}),
        std::make_shared<engine::Material>("Hedge", Color{0.36f, 0.64f, 0.30f}),
        std::make_shared<engine::Material>("Hedge", Color{0.26f, 0.52f, 0.30f})};
    // Also measured from the bounds: a 1 m wall, a 6 m promenade and a 12 m lawn put the hedges 13
    // m out.
    const float line = t + def.promenade + def.lawn * 0.5f;
    // A quarter of the lawn's width up to 3 m, so the narrowest lawn with hedges, 4 m, gets them 1
    // m wide.
    const float size = std::min(3.0f, def.lawn * 0.25f);
    // A few hundred at most, however large the city: farther apart round a larger one.
    const float spacing = std::max(def.hedgeSpacing, (2 * (w + d) + 8 * line) / kMostHedges);
    int n = 0;
    auto hedge = [&](float x, float z) {
      // Cycles through 0.8, 0.9 and 1.0, so a hedge does not exceed the set height. The green is
      // picked by the same remainder, so each green goes with one size.
      const float grow = 0.8f + 0.1f * static_cast<float>(n % 3);
      Box(border, "Hedge", {x, 0, z}, {size * grow, def.hedgeHeight * grow, size * grow}, greens[n % greens.size()]);
      ++n;
    };
    for (float x = lo.x - line; x <= hi.x + line; x += spacing) {
      hedge(x, hi.z + line);
      hedge(x, lo.z - line);
    }
    // Starts one step in and stops short of the far end, because the rows along x already begin at
    // the corners.
    for (float z = lo.z - line + spacing; z < hi.z + line; z += spacing) {
      hedge(hi.x + line, z);
      hedge(lo.x - line, z);
    }
  }
  return border;
}
