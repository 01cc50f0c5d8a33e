/*
 * Forwards a component's requests through object_ to the engine and its scheduler, so none work in
 * a constructor, while object_ is still null.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name; }
const std::string& Component::tag() const { return object_->tag; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Reads the new enabled_, so OnEnable or OnDisable may run before this returns.
  object_->engine().SyncLifecycle(*this);
}

void Component::ScheduleCall(std::string_view name, std::function<void()> call, float delay, float period) {
  object_->engine().scheduler().Schedule(*this, name, std::move(call), delay, period);
}

void Component::CancelInvoke() { object_->engine().scheduler().Cancel(*this, {}); }
void Component::CancelInvoke(std::string_view name) {
  // An empty name would act like the overload above, so it is ignored.
  if (!name.empty()) object_->engine().scheduler().Cancel(*this, name);
}
bool Component::IsInvoking(std::string_view name) const {
  return object_->engine().scheduler().IsScheduled(*this, name);
}

int Component::StartCoroutine(Routine routine) {
  // enabled_ is not tested: a disabled component on an active object can still start a routine.
  if (!object_->activeInHierarchy() || destroying_) {
    Log::Warning("routine not started: object " + object_->name + " is inactive");
    return 0;
  }
  return object_->engine().scheduler().Start(*this, std::move(routine));
}

}  // namespace engine
