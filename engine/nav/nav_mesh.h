// The navigation mesh of the current scene, as game code sees it: the shared path-finding
// budget, baking around obstacle boxes, and point queries. Everything here acts on the
// Navigation module of the current engine; without one it logs once and answers "no mesh".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/upright_box.h"
#include "engine/core/vector.h"

namespace engine {

/// How the mesh is baked. Defaults suit people of radius 0.4 m and height 1.8 m.
struct NavMeshBakeSettings {
  /// The area to bake, on the ground plane (x, z); the ground is at `groundY`.
  Vector3 boundsMin{-50, 0, -50};
  Vector3 boundsMax{50, 0, 50};
  float groundY = 0;
  /// Walls keep this far from the walkable area: agents of this radius fit everywhere.
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  /// Voxel size: finer is more faithful and slower to bake (cost grows as 1 / cellSize^2).
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  /// An area at most this many cells a side bakes as one tile; a larger one bakes as a grid of
  /// tiles this many cells a side, each on its own, so that no city is too large to bake.
  /// [Limit: 16 to 4096]
  int tileCells = 512;
};

/// An upright box that blocks walking (a building): footprint centre, half extents, yaw.
using NavMeshObstacleBox = UprightBox;

struct NavMeshHit {
  Vector3 position{};
  float distance = 0;
  bool hit = false;
};

class NavMesh {
 public:
  /// Search iterations (A* node expansions, plus one per request started) that all agents
  /// together may spend per frame. Requests are served first come, first served.
  /// [Limit: >= 1; values below are treated as 1] The current engine's: each new Engine
  /// starts from the default.
  static constexpr int kDefaultPathfindingIterationsPerFrame = 100;
  static int pathfindingIterationsPerFrame();
  static void SetPathfindingIterationsPerFrame(int iterations);

  /// Bakes the ground over the settings' area as walkable, except the footprints of
  /// `obstacles` (nor their insides, nor their roofs); the game gathers them, e.g. from the
  /// physics' static solid boxes. Replaces any mesh; agents re-path. False, with a log line,
  /// on failure.
  static bool Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles);
  /// Where bakes are kept between runs (the folder is made at the first), so that the next
  /// start reads a city it baked before instead of baking it again. Empty, the default, keeps
  /// none. For the whole process, as the bakes it reuses are.
  static void SetBakeFolder(std::string folder);
  /// Removes the mesh: every agent is off the mesh and its path stale.
  static void Clear();
  static bool isBaked();
  static int polygonCount();
  /// The nearest point of the mesh within `maxDistance` of `source`.
  static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance);
};

}  // namespace engine
