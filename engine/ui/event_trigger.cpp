#include "engine/ui/event_trigger.h"

namespace engine {

void TriggerEvent::Invoke(PointerEventData& e) {
  // A callback may add listeners: run the ones present when the event came.
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
    Callback cb = listeners_[i];
    cb(e);
  }
}

void EventTrigger::AddListener(EventTriggerType type, TriggerEvent::Callback callback) {
  Entry& e = triggers.emplace_back();
  e.eventID = type;
  e.callback.AddListener(std::move(callback));
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
  const std::size_t n = triggers.size();
  for (std::size_t i = 0; i < n && i < triggers.size(); ++i)
    if (triggers[i].eventID == type) triggers[i].callback.Invoke(e);
}

}  // namespace engine
