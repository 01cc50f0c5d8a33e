#include "engine/core/static_reset.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

// A function-local list: registrations run during static initialisation, in any file order.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

StaticReset::StaticReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void StaticReset::ResetAll() {
  for (const auto& reset : Resets()) reset();
}

}  // namespace engine
