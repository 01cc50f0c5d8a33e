#include "engine/nav/nav_mesh.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/static_reset.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

int NavMesh::pathfindingIterationsPerFrame = kDefaultPathfindingIterationsPerFrame;

namespace {

// A new engine starts from the default budget, as it starts from a fresh clock: a setting left
// by an earlier engine in the process would make the same seed play differently.
StaticReset pathBudgetReset{[] { NavMesh::pathfindingIterationsPerFrame = NavMesh::kDefaultPathfindingIterationsPerFrame; }};

Navigation* Module() {
  Navigation* nav = Engine::HasCurrent() ? Engine::Current().GetModule<Navigation>() : nullptr;
  if (!nav) {
    static bool warned = false;
    if (!warned) Log::Warning("NavMesh: the engine has no Navigation module; there is no mesh");
    warned = true;
  }
  return nav;
}

bool MovedByABody(const Object& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().GetComponent<Rigidbody>()) return true;
  return false;
}

}  // namespace

bool NavMesh::BakeFromScene(const NavMeshBakeSettings& settings) {
  Navigation* nav = Module();
  if (!nav) return false;
  std::vector<NavMeshObstacleBox> obstacles;
  for (BoxCollider* box : FindObjectsOfType<BoxCollider>()) {
    if (!box->isActiveAndEnabled() || box->isTrigger) continue;
    const Object& o = box->gameObject();
    if (o.layer() < 0 || o.layer() > 31 || !((settings.obstacleLayers >> o.layer()) & 1u)) continue;
    if (MovedByABody(o)) continue;
    const Transform& t = o.transform();
    const Vector3 s = t.lossyScale();
    const Vector3 right = t.rotation() * Vector3::right();
    const float yaw = std::atan2(-right.z, right.x) * mathf::kRad2Deg;
    NavMeshObstacleBox ob;
    ob.center = t.TransformPoint(box->center);
    ob.halfExtents = Vector3::Scale(box->size, s) * 0.5f;
    ob.yawDegrees = yaw;
    obstacles.push_back(ob);
  }
  return nav->Bake(settings, obstacles);
}

bool NavMesh::Bake(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles) {
  Navigation* nav = Module();
  return nav && nav->Bake(settings, obstacles);
}

void NavMesh::Clear() {
  if (Navigation* nav = Module()) nav->Clear();
}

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
    hit = {};
    return false;
  }
  return nav->SamplePosition(source, hit, maxDistance);
}

}  // namespace engine
