// The one loop over a crowd: steps every member in order while asking memory, a fixed number
// of members ahead, for what a later step will read. A crowd's members lie wherever they were
// allocated; without the lead, a large crowd waits on memory at every member.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

/// One stage of a loop's prefetch: `ask(member)` is called on the member `Lead` places ahead
/// of the one being stepped. A stage must lead the next by more than one memory wait.
template <std::size_t Lead, class Ask>
struct Ahead {
  static constexpr std::size_t kLead = Lead;
  Ask ask;

  template <class At>
  [[gnu::always_inline]] void AskFor(const At& at, std::size_t i, std::size_t n) const {
    if (i + Lead < n) ask(at(i + Lead));
  }
};

template <std::size_t Lead, class Ask>
Ahead<Lead, std::decay_t<Ask>> PrefetchAhead(Ask&& ask) {
  return {std::forward<Ask>(ask)};
}

/// Calls step(i) for i in [0, n), in order; before each, every stage is handed at(i + its
/// lead) where that is below n. `n` is taken once: a step may add members, which the loop
/// leaves to the next one.
template <class At, class Step, class... Stages>
void LoopAhead(std::size_t n, const At& at, Step&& step, const Stages&... stages) {
  for (std::size_t i = 0; i < n; ++i) {
    (stages.AskFor(at, i, n), ...);
    step(i);
  }
}

}  // namespace engine
