#include "engine/core/routine.h"

namespace engine {

bool Routine::MoveNext() {
  if (done()) return false;
  handle_.promise().current = std::monostate{};
  handle_.resume();
  if (handle_.promise().error) {
    std::exception_ptr e = std::exchange(handle_.promise().error, nullptr);
    std::rethrow_exception(e);
  }
  return !handle_.done();
}

const YieldInstruction& Routine::Current() const {
  static const YieldInstruction none;
  return handle_ ? handle_.promise().current : none;
}

}  // namespace engine
