// Per-frame systems: each runs once a frame, after every Update, over all active objects that
// carry a component type.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/crowd_loop.h"
#include "engine/core/engine.h"

namespace engine {

class System {
 public:
  virtual ~System() = default;
  virtual void OnUpdate() = 0;
  bool enabled = true;
};

/// Calls fn(T&) for every enabled T on an active object, in creation order; each stage
/// (PrefetchAhead<Lead>(ask), ask taking a const T&) is handed the component Lead places ahead,
/// enabled or not. Components created by fn join from the next loop.
template <class T, class Fn, class... Stages>
void ForEach(Engine& engine, Fn&& fn, const Stages&... stages) {
  const std::vector<Component*>& all = engine.ComponentsOfExactType<T>();
  LoopAhead(
      all.size(), [&all](std::size_t j) -> const T& { return static_cast<const T&>(*all[j]); },
      [&](std::size_t i) {
        Component* c = all[i];
        if (c->isActiveAndEnabled()) fn(static_cast<T&>(*c));
      },
      stages...);
}

/// Runs the registered systems, in the order added, at the frame's systems moment.
class SystemRunner : public EngineModule {
 public:
  template <class S, class... Args>
  S& Add(Args&&... args) {
    systems_.push_back(std::make_unique<S>(std::forward<Args>(args)...));
    return static_cast<S&>(*systems_.back());
  }
  template <class S>
  S* Get() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }
  void Clear() { systems_.clear(); }
  void OnFrameSystems() override {
    for (auto& s : systems_)
      if (s->enabled) s->OnUpdate();
  }

 private:
  std::vector<std::unique_ptr<System>> systems_;
};

}  // namespace engine
