// The navigation module: owns the baked mesh, one path-finding query shared under a per-frame
// iteration budget, and every agent's path corridor. Add one to the engine; agents register
// themselves. Each frame (OnFrameSystems): agents moved by hand are re-placed, queued path
// requests are served first come, first served within NavMesh::pathfindingIterationsPerFrame(),
// then every agent steers along its corridor and its Transform is written.
// On scene unload the mesh is dropped and queued requests are forgotten.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

class dtNavMesh;

namespace engine {

struct NavigationDef {
  /// Expected number of agents, to size buffers up front.
  int capacity = 1024;
  /// Longest path an agent holds, in polygons. [Limit: >= 8]
  int maxPathPolygons = 256;
  /// Search nodes of the shared query: bounds the area one search explores. [Limit: <= 65535]
  int maxSearchNodes = 4096;
};

/// What the scheduler did in the last update.
struct NavigationStats {
  int iterations = 0;         // budget spent
  int requestsServed = 0;     // requests answered (path set, partial or failed)
  int requestsWaiting = 0;    // still queued after the update
  int longestWaitFrames = 0;  // the oldest answered request's wait, in frames
};

class Navigation : public EngineModule {
 public:
  explicit Navigation(const NavigationDef& def = {});
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  void OnFrameSystems() override;
  void OnSceneUnloaded() override;

  bool Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles);
  void Clear();
  bool isBaked() const;
  int polygonCount() const;
  bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) const;

  /// Runs one update with frame duration `dt` (OnFrameSystems uses Time::deltaTime()).
  void Update(float dt);
  const NavigationStats& stats() const;
  int agentCount() const;
  /// The baked Detour mesh, for benchmarks that compare with bare Detour. Null when not baked.
  const dtNavMesh* detourMesh() const;

 private:
  friend class NavMeshAgent;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
