// Random helpers shared by the match code: a random index, an in-place shuffle, a random
// point in a box volume, and a routine that calls back once after a delay.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

struct Kw_AceHelper {
  /// A uniform index into `items`; 0 for an empty container.
  template <class Container>
  static int GetRandomNumberFromArray(const Container& items) {
    return engine::Random::Range(0, static_cast<int>(items.size()));
  }

  /// Forward swap shuffle: item i swaps with a random item from i to the end.
  template <class T>
  static void randomizeList(std::vector<T>& items) {
    const int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
      const int j = engine::Random::Range(i, n);
      std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
    }
  }

  /// A random point in a box of `size` around `center`, both in the box's own space, scaled by
  /// the transform's local scale and offset by its local position. Rotation and parents are
  /// not applied. Coordinates are drawn x, then y, then z.
  static engine::Vector3 GetRandomPointInBox(const engine::Transform& box, engine::Vector3 center,
                                             engine::Vector3 size);

  /// Waits `delay` seconds of scaled time, then calls `callback` once.
  static engine::Routine waitThenCallback(float delay, std::function<void()> callback);
};
