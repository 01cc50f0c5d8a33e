// A part of a batch's seeds, so that one batch can be played as several (a cluster's tasks) and
// merged again: slice K of N holds the K-th of N parts of the seed range, as equal as whole seeds
// allow, so that the N slices together hold every seed exactly once, in order.
#pragma once

#include <cstdint>

struct BatchSlice {
  /// 1 to `count`; both 0 for the whole batch.
  int index = 0;
  int count = 0;

  bool whole() const { return count == 0; }
};

/// Where a slice's seeds lie among the batch's: seeds firstSeed + begin to firstSeed + end - 1.
struct SliceRange {
  int begin = 0;
  int end = 0;

  int size() const { return end - begin; }
};

/// The part of `matches` seeds that `slice` holds; all of them for the whole batch.
/// [Limit: 1 <= index <= count <= matches]
inline SliceRange SliceOf(int matches, BatchSlice slice) {
  if (slice.whole()) return {0, matches};
  const auto at = [&](int k) { return static_cast<int>(static_cast<std::int64_t>(k) * matches / slice.count); };
  return {at(slice.index - 1), at(slice.index)};
}
