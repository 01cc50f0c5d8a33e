// Asks the processor to start loading memory that a loop will read a few iterations later.
// Loops over a crowd read each member's objects from wherever they were allocated; without a
// hint, a large crowd waits on memory at every member.
#pragma once

namespace engine {

/// Starts loading `lines` cache lines (64 bytes each) from `p`; a null `p` is ignored.
inline void Prefetch(const void* p, int lines = 1) {
  if (!p) return;
  const char* c = static_cast<const char*>(p);
  for (int k = 0; k < lines; ++k) __builtin_prefetch(c + 64 * k);
}

}  // namespace engine
