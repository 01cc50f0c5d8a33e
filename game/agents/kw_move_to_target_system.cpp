#include "game/agents/kw_move_to_target_system.h"

#include <algorithm>
#include <cstddef>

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
  // A crowd's people, their handle entries and what those name (target, agent) lie wherever
  // they were allocated, and a large crowd waits on memory at each step of every person. Each
  // is asked for ahead in stages: the person, then its handle entries, then the things and
  // transforms they lead to. Only members read their agent every frame; a person's animation
  // is read only when its state changes, which is rare. Each stage must lead the next by more than one memory wait: a
  // move is short.
  engine::ForEach<Kw_Follower>(
      engine::Engine::Current(), [now, dt](Kw_Follower& f) { Move(f, now, dt); },
      engine::PrefetchAhead<40>([](const Kw_Follower& f) { engine::PrefetchRange(&f, f.moveBytes()); }),
      engine::PrefetchAhead<24>([](const Kw_Follower& f) {
        f.target.Prefetch();
        if (f.isFollowingLeader) f.thisAgent.Prefetch();
        engine::Prefetch(f.gameObject().transform().poseFields(), 2);
      }),
      engine::PrefetchAhead<10>([](const Kw_Follower& f) {
        if (const engine::Transform* t = f.target.Get()) engine::Prefetch(t->poseFields(), 2);
        if (f.isFollowingLeader) engine::Prefetch(f.thisAgent.Get(), 2);
      }));
}

namespace {

// Writes the requested animation state unless the mover wrote that same state last: a person
// keeps walking or running for many frames, and its animation then stays unread.
void RequestAnimState(Kw_Follower& m, int state, int& moved) {
  if (moved == state) return;
  if (Kw_AnimationController* anim = m.thisAnimator.Get()) {
    anim->currentAnimState = state;
    moved = state;
  }
}

}  // namespace

void Kw_MoveToTargetSystem::Move(Kw_Follower& m, float now, float frameDuration) {
  if (Kw_GameManager::isGameEnded) m.isFollowingLeader = false;
  engine::Transform& self = m.transform();

  if (m.isFollowingLeader) {
    engine::Transform* leader = m.target.Get();
    if (!leader) return;  // the leader's object is gone
    engine::NavMeshAgent* agent = m.thisAgent.Get();
    if (now - m.lastSetTime2 > kFollowRefreshSeconds) {
      if (agent) agent->SetDestination(leader->position());
      m.lastSetTime2 = now;
    }
    RequestAnimState(m, Kw_AnimationController::kRunning, m.movedAnimState_);
    const float d = Vector3::Distance(self.position(), leader->position());
    if (agent) {
      const float speed = (agent->hasPath() || !agent->isPathStale()) ? FollowingSpeed(d) : kStalePathSpeed;
      agent->speed = speed;
      agent->acceleration = speed;
      agent->updateRotation = false;
      m.movedSpeed_ = m.movedAccel_ = speed;
    }
    m.lastSetTime = now;
    // Members face the way their leader faces rather than the way they run.
    self.SetRotation(engine::Quaternion::Lerp(self.rotation(), leader->rotation(), std::min(frameDuration, 1.0f)));
    return;
  }

  // Each handle is looked up once, and the agent only when it is written: a wanderer's frame
  // is read for every person of the crowd.
  const Kw_AllNodes* nodes = Kw_AllNodes::Instance.Get();
  engine::Transform* target = m.target.Get();
  if (!target && nodes) m.target = target = nodes->getOneRandomNode();
  if (target && Vector3::Distance(self.position(), target->position()) < kNodeReachedDistance && nodes)
    m.target = target = nodes->getOneRandomNode();
  RequestAnimState(m, Kw_AnimationController::kWalking, m.movedAnimState_);
  engine::NavMeshAgent* agent = nullptr;
  if (now - m.lastSetTime > kWanderRefreshSeconds) {
    agent = m.thisAgent.Get();
    if (agent && target) agent->SetDestination(target->position());
    m.lastSetTime = now;
  }
  const auto speed = static_cast<float>(m.walkingSpeed), accel = static_cast<float>(m.walkingAccel);
  if (speed == m.movedSpeed_ && accel == m.movedAccel_) return;
  if (!agent) agent = m.thisAgent.Get();
  if (agent) {
    agent->speed = speed;
    agent->acceleration = accel;
    m.movedSpeed_ = speed;
    m.movedAccel_ = accel;
  }
}
