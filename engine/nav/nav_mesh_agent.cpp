/*
 * Connects the agent component to its slot in the Navigation module, where the path state lives.
 * Enabling takes a slot, and disabling or destroying gives it back. The queries and commands in
 * between go through Slot(), which may first place the agent on the mesh again, so even a const
 * query can change the slot.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/nav/navigation_impl.h"

namespace engine {
AgentSlot* NavMeshAgent::Slot() const {
  if (!nav_ || slot_ < 0) return nullptr;
  Navigation::Impl& m = *nav_->impl_;
  AgentSlot& s = m.slots[static_cast<std::size_t>(slot_)];
  if (m.query) {
    const Vector3 p = transform().position();
    // Re-places the agent after a rebake or an outside move. The limit is a squared distance, so
    // it means 0.001 units: a shift of 0.0005 is ignored, one of 0.002 is not.
    if (s.meshVersion != m.meshVersion || (p - s.lastWritten).sqrMagnitude() > 1e-6f) m.Place(s, p);
  }
  return &s;
}

NavMeshAgent::~NavMeshAgent() {
  // OnDisable nulls `nav_`, so a slot already given back is not removed twice.
  if (nav_) nav_->impl_->Remove(slot_);
}

void NavMeshAgent::OnEnable() {
  Navigation* nav = gameObject().engine().GetModule<Navigation>();
  if (!nav) {
    static bool warned = false;
    if (!warned) Log::Warning("NavMeshAgent '" + name() + "': the engine has no Navigation module");
    warned = true;
    return;
  }
  nav_ = nav;
  slot_ = nav->impl_->Add(*this);
}

void NavMeshAgent::OnDisable() {
  if (nav_) nav_->impl_->Remove(slot_);
  nav_ = nullptr;
  slot_ = -1;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  AgentSlot* s = Slot();
  if (!s) {
    Log::Warning("NavMeshAgent '" + name() + "': SetDestination on an agent that is not active");
    return false;
  }
  return nav_->impl_->RequestPath(*s, target);
}

void NavMeshAgent::ResetPath() {
  AgentSlot* s = Slot();
  if (!s) return;
  s->hasDestination = false;
  s->hasCorridor = false;
  s->queued = false;
  s->cornerValid = false;
  s->status = NavMeshPathStatus::Invalid;
  ++s->ticket;  // withdraws a queued request
  // Restarts the corridor from its own first polygon at the agent's position, which needs an agent
  // on the mesh.
  if (s->onMesh) s->corridor->Reset(s->corridor->firstPoly(), s->pos);
}

bool NavMeshAgent::Warp(Vector3 position) {
  AgentSlot* s = Slot();
  if (!s) return false;
  return nav_->impl_->Place(*s, position);
}

Vector3 NavMeshAgent::destination() const {
  const AgentSlot* s = Slot();
  return s && s->hasDestination ? s->destination : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
  const AgentSlot* s = Slot();
  return s && s->onMesh;
}

bool NavMeshAgent::hasPath() const {
  const AgentSlot* s = Slot();
  return s && s->onMesh && s->hasCorridor && !s->arrived;
}

bool NavMeshAgent::isPathStale() const {
  const AgentSlot* s = Slot();
  return s && s->stale;
}

bool NavMeshAgent::pathPending() const {
  const AgentSlot* s = Slot();
  return s && s->queued;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  const AgentSlot* s = Slot();
  return s ? s->status : NavMeshPathStatus::Invalid;
}

float NavMeshAgent::remainingDistance() const {
  const AgentSlot* s = Slot();
  // Also 0 after arrival, so 0 alone does not tell an arrived agent from one without a path.
  return s && s->hasCorridor && !s->arrived ? s->remaining : 0.0f;
}

Vector3 NavMeshAgent::velocity() const {
  const AgentSlot* s = Slot();
  return s ? s->velocity : Vector3{};
}

}  // namespace engine
