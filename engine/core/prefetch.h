// Asks the processor to start loading memory that a loop will read a few iterations later.
// Loops over a crowd read each member's objects from wherever they were allocated; without a
// hint, a large crowd waits on memory at every member.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// Starts loading `lines` cache lines (64 bytes each) from `p`; a null `p` is ignored.
inline void Prefetch(const void* p, int lines = 1) {
  if (!p) return;
  const char* c = static_cast<const char*>(p);
  for (int k = 0; k < lines; ++k) __builtin_prefetch(c + 64 * k);
}

/// Starts loading every cache line of [p, p + bytes).
inline void PrefetchRange(const void* p, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  for (std::uintptr_t line = begin & ~std::uintptr_t{63}; line < begin + bytes; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

/// Starts loading [p, p + Bytes): a line every 64 bytes and the last byte's, which between
/// them touch every line of the span, a fixed count with no loop to run.
template <std::size_t Bytes>
[[gnu::always_inline]] inline void PrefetchSpan(const char* p) {
  static_assert(Bytes > 0);
  for (std::size_t k = 0; k < Bytes; k += 64) __builtin_prefetch(p + k);
  __builtin_prefetch(p + Bytes - 1);
}

}  // namespace engine
