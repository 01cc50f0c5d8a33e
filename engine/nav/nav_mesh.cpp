/*
 * Forwards the static NavMesh calls to the Navigation module of the current engine, looked up
 * afresh on each call so that no pointer outlives its engine. Two settings bypass the module: the
 * path budget lives in the current EngineState, and the bake folder goes to the process-wide bake
 * store.
 */
#include "engine/nav/nav_mesh.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/nav/nav_bake_store.h"
#include "engine/nav/navigation.h"

namespace engine {

namespace {

// The budget is the current engine's, as its clock is: a setting left by an earlier engine in
// the process would make the same seed play differently.
struct PathBudget {
  int iterations = NavMesh::kDefaultPathfindingIterationsPerFrame;
};

Navigation* Module() {
  Navigation* nav = Engine::HasCurrent() ? Engine::Current().GetModule<Navigation>() : nullptr;
  if (!nav) {
    // Static, so the warning comes once per process, not once per engine.
    static bool warned = false;
    if (!warned) Log::Warning("NavMesh: the engine has no Navigation module; there is no mesh");
    warned = true;
  }
  return nav;
}

}  // namespace

int NavMesh::pathfindingIterationsPerFrame() { return EngineState::Current().Get<PathBudget>().iterations; }
void NavMesh::SetPathfindingIterationsPerFrame(int iterations) {
  // Stored as given: after setting 0, the getter returns 0.
  EngineState::Current().Get<PathBudget>().iterations = iterations;
}

bool NavMesh::Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles) {
  Navigation* nav = Module();
  return nav && nav->Bake(settings, obstacles);
}

void NavMesh::Clear() {
  if (Navigation* nav = Module()) nav->Clear();
}

void NavMesh::SetBakeFolder(std::string folder) { SetNavBakeFolder(std::move(folder)); }

bool NavMesh::isBaked() {
  Navigation* nav = Module();
  return nav && nav->isBaked();
}

int NavMesh::polygonCount() {
  Navigation* nav = Module();
  return nav ? nav->polygonCount() : 0;
}

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) {
  Navigation* nav = Module();
  if (!nav) {
    // Cleared so that the caller cannot take an earlier query's result for this one.
    hit = {};
    return false;
  }
  return nav->SamplePosition(source, hit, maxDistance);
}

}  // namespace engine
