#include "game/agents/kw_move_to_target_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/prefetch.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/agents/kw_animation_controller.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"

using engine::Vector3;

void Kw_MoveToTargetSystem::OnUpdate() {
  const float now = engine::Time::time();
  const float dt = engine::Time::deltaTime();
  // A crowd's people, their handle entries and what those name (agent, animation, target) lie
  // wherever they were allocated, and a large crowd waits on memory at each step of every
  // person. Each is asked for ahead in stages: the person, then its handle entries, then the
  // things and transforms they lead to. Index loop over a size taken first: a move may create
  // more people.
  const std::vector<engine::Component*>& all = engine::Engine::Current().ComponentsOfExactType<Kw_Follower>();
  const std::size_t n = all.size();
  // Each stage must lead the next by more than one memory wait: a move is short.
  constexpr std::size_t kPerson = 40, kHandles = 24, kThings = 10;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kPerson < n) engine::Prefetch(all[i + kPerson], static_cast<int>((sizeof(Kw_Follower) + 63) / 64));
    if (i + kHandles < n) {
      const auto& f = static_cast<const Kw_Follower&>(*all[i + kHandles]);
      f.thisAgent.Prefetch();
      f.target.Prefetch();
      f.thisAnimator.Prefetch();
      engine::Prefetch(&f.gameObject().transform());
    }
    if (i + kThings < n) {
      const auto& f = static_cast<const Kw_Follower&>(*all[i + kThings]);
      if (const engine::Transform* t = f.target.Get()) engine::Prefetch(t->poseFields(), 2);
      engine::Prefetch(f.thisAgent.Get(), 2);
      engine::Prefetch(f.thisAnimator.Get());
      engine::Prefetch(f.gameObject().transform().poseFields(), 2);
    }
    engine::Component* c = all[i];
    if (c->isActiveAndEnabled()) Move(static_cast<Kw_Follower&>(*c), now, dt);
  }
}

void Kw_MoveToTargetSystem::Move(Kw_Follower& m, float now, float frameDuration) {
  if (Kw_GameManager::isGameEnded) m.isFollowingLeader = false;
  engine::NavMeshAgent* agent = m.thisAgent.Get();
  engine::Transform& self = m.transform();

  if (m.isFollowingLeader) {
    engine::Transform* leader = m.target.Get();
    if (!leader) return;  // the leader's object is gone
    if (now - m.lastSetTime2 > kFollowRefreshSeconds) {
      if (agent) agent->SetDestination(leader->position());
      m.lastSetTime2 = now;
    }
    if (Kw_AnimationController* anim = m.thisAnimator.Get()) anim->currentAnimState = Kw_AnimationController::kRunning;
    const float d = Vector3::Distance(self.position(), leader->position());
    if (agent) {
      const float speed = (agent->hasPath() || !agent->isPathStale()) ? FollowingSpeed(d) : kStalePathSpeed;
      agent->speed = speed;
      agent->acceleration = speed;
      agent->updateRotation = false;
    }
    m.lastSetTime = now;
    // Members face the way their leader faces rather than the way they run.
    self.SetRotation(engine::Quaternion::Lerp(self.rotation(), leader->rotation(), std::min(frameDuration, 1.0f)));
    return;
  }

  // Each handle is looked up once: a wanderer's frame is read for every person of the crowd.
  const Kw_AllNodes* nodes = Kw_AllNodes::Instance.Get();
  engine::Transform* target = m.target.Get();
  if (!target && nodes) m.target = target = nodes->getOneRandomNode();
  if (target && Vector3::Distance(self.position(), target->position()) < kNodeReachedDistance && nodes)
    m.target = target = nodes->getOneRandomNode();
  if (Kw_AnimationController* anim = m.thisAnimator.Get()) anim->currentAnimState = Kw_AnimationController::kWalking;
  if (now - m.lastSetTime > kWanderRefreshSeconds) {
    if (agent && target) agent->SetDestination(target->position());
    m.lastSetTime = now;
  }
  if (agent) {
    agent->speed = static_cast<float>(m.walkingSpeed);
    agent->acceleration = static_cast<float>(m.walkingAccel);
  }
}
