// Private to engine/nav: turns the ground area and the obstacle boxes into Detour mesh data
// with Recast. Only the ground is rasterised; each obstacle footprint is then cut out as null
// area before the walkable area is eroded by the agent radius, so buildings leave no walkable
// insides or roofs behind.
#pragma once

#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"

namespace engine {

struct BakedNavData {
  unsigned char* data = nullptr;  // owned by whoever takes it (dtFree, or the dtNavMesh)
  int size = 0;
  int polygons = 0;
};

/// False with `error` set when the settings are unusable or Recast fails.
bool BakeNavMeshData(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles,
                     BakedNavData& out, std::string& error);

}  // namespace engine
