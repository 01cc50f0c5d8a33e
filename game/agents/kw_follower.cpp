/*
 * Gives each person of the crowd a node to walk to and a neutral look, then spreads groups by
 * contact. Both physics callbacks end in ContactRule, which decides whether this person may take
 * the one it touched and, if so, calls JoinGroup on that other person. JoinGroup moves the counts,
 * and ChangeMaterial starts the burst and leaves the new material to a delayed ApplyLook. Members
 * share their group's row, so the next contact compares the changed counts.
 */
#include "game/agents/kw_follower.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/agents/kw_animation_controller.h"
#include "game/agents/kw_particle_controller.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_ace_helper.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/match/match_events.h"

void RefreshBadge(const Kw_GroupData& group) {
  if (group.indicatorInstance) group.indicatorInstance->UpdateText();
}

// An inactive object ends the walk for its whole subtree, and a disabled renderer is passed over,
// so both keep the material they had.
void SetSkinnedMaterial(engine::Object& root, const engine::MaterialRef& material) {
  // Walked in place, in GetComponentsInChildren's order, rather than gathered into a list: a
  // look changes at every join.
  if (!root.activeInHierarchy()) return;
  for (const auto& c : root.components())
    if (auto* mesh = dynamic_cast<engine::SkinnedMeshRenderer*>(c.get()); mesh && mesh->enabled())
      mesh->SetSharedMaterial(material);
  for (engine::Transform* child : root.transform().children()) SetSkinnedMaterial(child->gameObject(), material);
}

void Kw_Follower::Start() {
  engine::NavMesh::SetPathfindingIterationsPerFrame(kPathfindingIterationsPerFrame);
  thisAgent = GetComponent<engine::NavMeshAgent>();
  thisTrans = transform();
  ++TotalFollowersCount;
  gameObject().name = "Follower " + std::to_string(TotalFollowersCount);
  // A target set before this runs is kept; without Kw_AllNodes it stays null and no destination is
  // set.
  if (!target) FindOneNode();
  if (thisAgent && thisAgent->isOnNavMesh() && target) thisAgent->SetDestination(target->position());
  if (Kw_GameManager* manager = Kw_GameManager::Instance.Get())
    SetSkinnedMaterial(gameObject(), manager->followerMaterial);
}

void Kw_Follower::FindOneNode() {
  if (Kw_AllNodes::Instance) target = Kw_AllNodes::Instance->getOneRandomNode();
}

void Kw_Follower::ChangeMaterial() {
  if (!data) return;
  if (particle) particle->PlayParticle(data->groupColor);
  isFollowingLeader = true;
  // The delayed ApplyLook reads this field when it fires: a person who joins one group and 0.3 s
  // later another gets the second group's material from the first callback already.
  thisMaterial = data->leaderMaterial;
  engine::Object* leader = data->groupLeader.Get();
  target = leader ? &leader->transform() : nullptr;
  timeSinceGotLeader = engine::Time::time();
  // The look changes after the burst has covered the person.
  StartCoroutine(Kw_AceHelper::waitThenCallback(kMaterialChangeSeconds, [this] { ApplyLook(); }));
}

void Kw_Follower::ApplyLook() {
  if (gameObject().name.find("FollowerAnimationInstance") != std::string::npos) return;
  SetSkinnedMaterial(gameObject(), thisMaterial);
}

void Kw_Follower::JoinGroup(const GroupRef& group, engine::Transform* leader) {
  if (!group || (data == group && isFollowingLeader)) return;  // already a member: nothing to count
  // Only a group that this person follows loses it: after a match people walk neutral but
  // keep their group, and that group's count does not fall when another takes them in.
  const int from = data && isFollowingLeader ? data->groupId : -1;
  if (data && isFollowingLeader) {
    data->GroupCount -= 1;
    if (data->indicatorInstance) {
      data->indicatorInstance->UpdateText();
    } else {
      engine::Log::Info("follwInstnace " + gameObject().name);
    }
  }
  target = leader;
  isFollowingLeader = true;
  data = group;
  // Reads the colour, material and leader from data, so data must already hold the new group.
  ChangeMaterial();
  group->GroupCount += 1;
  RefreshBadge(*group);
  gameObject().SetLayer(group->PhysicsLayerID);
  MatchEvents::Raise(from < 0 ? MatchEventKind::Join : MatchEventKind::Takeover, group->groupId, from,
                     transform().position());
}

void Kw_Follower::OnTriggerEnter(engine::Collider& other) { ContactRule(other.gameObject()); }
void Kw_Follower::OnCollisionEnter(engine::Collision& collision) { ContactRule(collision.gameObject()); }

void Kw_Follower::ContactRule(engine::Object& other) {
  if (Kw_GameManager::isGameEnded) return;
  if (other.tag.find("Followers") == std::string::npos || !isFollowingLeader || !data) return;
  // timeSinceGotLeader is the moment of joining, not a duration: someone who joined at 20.0
  // converts nobody until after 21.0.
  if (!(engine::Time::time() - timeSinceGotLeader > 1.0f)) return;
  Kw_Follower* m = other.GetComponent<Kw_Follower>();
  if (!m || m == this) return;
  if (m->isFollowingLeader && m->data) {
    if (m->data->groupId == data->groupId) return;
    // Only a strictly larger group takes a member: 6 against 6 changes nothing, while 6 against 5
    // ends as 7 and 4. A neutral person skips this test.
    if (m->data->GroupCount >= data->GroupCount) return;
  }
  engine::Object* leader = data->groupLeader.Get();
  m->JoinGroup(data, leader ? &leader->transform() : nullptr);
}
