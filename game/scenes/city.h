// The city of a match, built by code from a seed: a grid of streets, blocks of buildings of
// varied footprint and height, the ground, waypoint nodes along every street, and the
// navigation mesh baked over it all.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/upright_box.h"
#include "engine/core/vector.h"
#include "engine/nav/nav_mesh.h"
#include "engine/render/facade_style.h"

struct CityDef {
  /// The same seed builds the same city; the city does not draw from the process's Random,
  /// so a match's sequence of random numbers is the same whatever the city.
  std::uint32_t seed = 1;
  /// Blocks in each direction (1 to 128). Streets run around and between them (blocks + 1 each way).
  int blocks = 5;
  /// Side of a block, street edge to street edge (m).
  float blockSize = 18.0f;
  float streetWidth = 8.0f;
  /// Buildings stand back this far from the street edge (a pavement people may walk).
  float pavement = 1.0f;
  float minHeight = 6.0f;
  float maxHeight = 30.0f;
  /// Waypoint nodes per street segment between two crossings (the crossings have one each).
  int nodesPerSegment = 3;
  /// Physics layer of the buildings.
  int layer = 0;
  /// Physics layer of the ground.
  int groundLayer = 0;
  /// Bake the navigation mesh when the city is built (off for tests that bake themselves).
  bool bakeNavMesh = true;
  /// The buildings' walls: floors of 3.2 m, bays of 2.6 m, no windows on the ground floor's
  /// lowest 1.2 m, about one window in six lit, roofs a shade darker.
  engine::FacadeStyle facade = CityFacade();

  static engine::FacadeStyle CityFacade() {
    engine::FacadeStyle f;
    f.floorHeight = 3.2f;
    f.bayWidth = 2.6f;
    f.windowLeft = 0.22f;
    f.windowRight = 0.78f;
    f.windowBottom = 0.30f;
    f.windowTop = 0.80f;
    f.lowestWindow = 1.2f;
    f.pane = {0.34f, 0.50f, 0.68f};
    f.litPane = {0.78f, 0.90f, 1.00f};
    f.paneCover = 0.85f;
    f.litShare = 0.18f;
    f.roofShade = 0.82f;
    return f;
  }
};

struct CityInfo {
  /// Parent of every waypoint node (its children, in order). Transient: hold a Handle to keep it.
  engine::Object* nodes = nullptr;
  engine::Object* ground = nullptr;
  /// The walkable area, from the outer street edge to the outer street edge.
  engine::Vector3 boundsMin{};
  engine::Vector3 boundsMax{};
  int buildingCount = 0;
  int nodeCount = 0;
  /// Each building's box, as the navigation mesh is baked around it.
  std::vector<engine::UprightBox> footprints;
  bool navMeshBaked = false;
};

/// How the navigation mesh of a city of `info`'s area is baked (its obstacles aside).
engine::NavMeshBakeSettings CityNavMeshBake(const CityInfo& info);

/// The street area of a city of `def` (the ground between the blocks, m^2).
float StreetArea(const CityDef& def);
/// `base` with as many blocks, of a size as near `base`'s as it can be, as give `area` m^2 of
/// street: a city for a crowd of another size at the same density. Street width and all else
/// stay `base`'s; an area no city of blocks of 4 m to 500 m can give is met as near as it can be.
CityDef CityWithStreetArea(const CityDef& base, float area);

/// Builds the city into the current scene. Bad values (no blocks, negative sizes) are logged and
/// replaced by the defaults.
CityInfo BuildCity(const CityDef& def = {});
