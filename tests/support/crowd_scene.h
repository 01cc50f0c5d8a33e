// A small open square with physics and navigation, on the match scene: for the rules of
// people, leaders and the player, played with the game's own templates.
#pragma once

#include "engine/anim/anim_module.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "game/agents/kw_animation_controller.h"
#include "game/agents/kw_move_to_target_system.h"
#include "game/agents/kw_trigger_search.h"
#include "game/player/kw_player_movement.h"
#include "support/match_scene.h"

class CrowdScene : public MatchScene {
 protected:
  CrowdScene() : anim(engine) {
    engine.AddModule(physics);
    engine.AddModule(navigation);
    engine.AddModule(anim);
    systems.Add<Kw_MoveToTargetSystem>();
  }

  /// Loads the scene with the game's templates and a walkable 80 x 80 m square.
  void BuildCrowd(MatchSceneDef def = {}) {
    def.gameTemplates = true;
    Build(def);
    engine::NavMeshBakeSettings bake;
    bake.boundsMin = {-40, 0, -40};
    bake.boundsMax = {40, 0, 40};
    ASSERT_TRUE(engine::NavMesh::Bake(bake, {}));
  }

  /// A person from the game's template at `at` (x, z) on the row z = -20, away from the
  /// waypoints where leaders stand; started and held in place.
  Kw_Follower& Spawn(float x, float z = 0) {
    engine::Object& o = engine.Instantiate(PersonTemplate, {x, 0, z - 20}, engine::Quaternion::identity());
    Step();
    Kw_Follower& f = *o.GetComponent<Kw_Follower>();
    f.thisAgent->isStopped = true;
    return f;
  }
  /// Makes `m` a member of roster row `group` as a contact would, backdated past its first second.
  void Join(Kw_Follower& m, int group) {
    engine::Object* leader = row(group)->groupLeader.Get();
    m.JoinGroup(row(group), leader ? &leader->transform() : nullptr);
    m.timeSinceGotLeader = engine::Time::time() - 2.0f;
  }
  engine::Collider& BodyOf(engine::Object& o) { return *o.GetComponent<engine::Collider>(); }
  Kw_PlayerController& player() { return dynamic_cast<Kw_PlayerController&>(*manager().playerInstance); }

  engine::PhysicsWorld physics;
  engine::Navigation navigation;
  engine::AnimModule anim;
};
