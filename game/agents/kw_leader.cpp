/*
 * Steers a computer leader and settles what its touches do. Its row must be set before Start,
 * which hands it to the scanner and the crown. FixedUpdate heads for the player's leader or for
 * what the scanner found, and sets the agent's speed. OnTriggerEnter compares group counts and
 * ends in JoinGroup on the person touched, in Die, or in nothing. Followers change the same counts
 * through their own contacts.
 */
#include "game/agents/kw_leader.h"

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/agents/kw_animation_controller.h"
#include "game/agents/kw_follower.h"
#include "game/agents/kw_trigger_search.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_crown.h"
#include "game/match/kw_game_manager.h"
#include "game/match/match_events.h"

using engine::Vector3;

namespace {
// Row 0 of the manager's data is taken as the player's; the result is null without a manager or
// rows.
GroupRef PlayerRow() {
  Kw_GameManager* m = Kw_GameManager::Instance.Get();
  return m && !m->data.empty() ? m->data[0] : nullptr;
}
}  // namespace

void Kw_Leader::ChangeMaterial() {
  if (data) SetSkinnedMaterial(gameObject(), data->leaderMaterial);
}

void Kw_Leader::Start() {
  thisAgent = GetComponent<engine::NavMeshAgent>();
  ChangeMaterial();
  currentState = LeaderStates::getFollowers;
  if (scanTrigger) scanTrigger->data = data;
  if (KwAnimationController) KwAnimationController->currentAnimState = Kw_AnimationController::kRunning;
  killCount = 0;
  TimeStarted = engine::Time::time();
  if (!data) return;
  BindCrown(gameObject(), *data);
}

void Kw_Leader::SetSpeed(float speed, float accel) {
  if (!thisAgent) return;
  thisAgent->speed = speed;
  thisAgent->acceleration = accel;
}

void Kw_Leader::FixedUpdate() {
  if (Kw_GameManager::isGameEnded) {
    SetSpeed(0, 0);
    if (KwAnimationController) KwAnimationController->currentAnimState = Kw_AnimationController::kIdle;
    return;
  }
  const GroupRef player = PlayerRow();
  if (!data || !player) return;
  engine::Object* playerLeader = player->groupLeader.Get();
  const float speed = followingSpeed;
  const float accel = followingAccel;

  // Ties fall through to the scanner: 12 against 8 chases the player's leader, 8 against 8 does
  // not.
  if (data->isLeaderOnScreen && data->GroupCount > player->GroupCount) {
    if (thisAgent && playerLeader) thisAgent->SetDestination(playerLeader->transform().position());
    SetSpeed(speed, accel);
    return;
  }
  Kw_TriggerSearch* scanner = scanTrigger.Get();
  if (!scanner) return;
  if (!scanner->SearchedTransform) {
    if (data->isLeaderOnScreen && data->GroupCount < player->GroupCount) scanner->StartScan();
    SetSpeed(speed, accel);
    return;
  }
  const Vector3 goal = scanner->SearchedTransform->position();
  distanceToTarget = Vector3::Distance(transform().position(), goal);
  // With the default reach of 4, a goal 4.5 away is still walked to; at 4.0 it counts as reached,
  // and the leader turns to the player's leader while a new scan starts.
  if (distanceToTarget > reachDistance) {
    if (thisAgent) thisAgent->SetDestination(goal);
  } else {
    if (thisAgent && playerLeader) thisAgent->SetDestination(playerLeader->transform().position());
    scanner->StartScan();
  }
  SetSpeed(speed, accel);
}

void Kw_Leader::OnTriggerEnter(engine::Collider& other) {
  if (Kw_GameManager::isGameEnded || !data) return;
  // With 5 seconds of grace, a leader started at 2.0 ignores a touch at 6.9 and answers one at
  // 7.0.
  if (engine::Time::time() - TimeStarted < graceSeconds) return;
  engine::Object& o = other.gameObject();
  const GroupRef player = PlayerRow();

  if (o.tag.find("Player") != std::string::npos) {
    // The player's touch kills only a leader whose group is empty, and only if the player's group
    // has someone in it.
    if (data->GroupCount <= 0 && player && player->GroupCount >= 1) {
      MatchPlayer* pc = o.GetComponent<MatchPlayer>();
      if (pc && pc->row()) Die(*pc->row());
    }
    return;
  }
  if (o.tag.find("Followers") == std::string::npos) return;
  Kw_Follower* m = o.GetComponent<Kw_Follower>();
  if (!m) return;
  if (!m->isFollowingLeader || !m->data) {
    m->JoinGroup(data, &transform());
    return;
  }
  if (m->data->groupId == data->groupId) return;
  if (m->data->GroupCount < data->GroupCount) {
    engine::Object* leader = data->groupLeader.Get();
    m->JoinGroup(data, leader ? &leader->transform() : &transform());
  } else if (m->data->GroupCount > data->GroupCount && data->GroupCount <= 0) {
    // Reached only when this leader's own group is empty: 0 against 5 dies, while 2 against 5
    // neither dies nor takes the person.
    Die(*m->data);
  }
}

// Needs data to be set, which OnTriggerEnter checks first. The object is switched off last, once
// the badge, the kill count and the event are done.
void Kw_Leader::Die(Kw_GroupData& killer) {
  data->isDead = true;
  if (data->indicatorInstance) data->indicatorInstance->OnDeath();
  killer.KillCount += 1;
  MatchEvents::Raise(MatchEventKind::Kill, killer.groupId, data->groupId, transform().position());
  gameObject().SetActive(false);
}

void Kw_Leader::CreateDubleFollower() {
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager || !data) return;
  engine::Object* person = manager->Follows2();
  if (!person) return;
  person->transform().SetPosition(transform().position() + Vector3{2, 0, 3});
  Kw_Follower* m = person->GetComponent<Kw_Follower>();
  if (!m) return;
  m->isFollowingLeader = true;
  m->target = transform();
  m->data = data;
  m->ChangeMaterial();
  data->GroupCount += 1;
  RefreshBadge(*data);
  person->SetLayer(data->PhysicsLayerID);
  MatchEvents::Raise(MatchEventKind::Join, data->groupId, -1, person->transform().position());
}
