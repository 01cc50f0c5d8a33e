// Private to engine/nav: turns the ground area and the obstacle boxes into Detour mesh data
// with Recast, as one tile or, for a large area, a grid of tiles each baked on its own. Only the
// ground is laid down, one flat span per cell; each obstacle footprint is then cut out as null
// area before the walkable area is eroded by the agent radius, so buildings leave no walkable
// insides or roofs behind. The ground being flat, the mesh needs no detail mesh for its
// heights. A bake of inputs already baked in this process is a copy of the first (see
// nav_bake_cache.h).
#pragma once

#include <string>
#include <vector>

#include "engine/nav/nav_bake_cache.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

/// How the bake runs. The defaults are what the game uses; the others are the plain Recast
/// steps that the defaults must give the same bytes as.
struct NavMeshBakeMethod {
  /// Reuse (and keep) the result of the same inputs baked earlier in the process.
  bool cached = true;
  /// Rasterise the ground's two triangles and compact the height field with Recast, instead
  /// of filling the compact field directly.
  bool rasteriseGround = false;
  /// Threads that share a grid's tiles out (the tiles come out the same whatever the count);
  /// 0 takes up to four of the machine's cores.
  int threads = 0;
};

/// False with `error` set when the settings are unusable or Recast fails.
bool BakeNavMeshData(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles,
                     CachedNavBake& out, std::string& error, const NavMeshBakeMethod& method = {});

}  // namespace engine
