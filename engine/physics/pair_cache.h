// The pairs of tree colliders whose fat boxes overlap: contacts that may begin, kept from step
// to step as Box2D keeps its contacts. Each pair is listed in both entries (a doubly linked
// list through ColliderEntry::pairHead), so a collider's pairs go with it. Internal to the
// physics folder.
#pragma once

#include <box2d/b2_math.h>

#include <cstddef>
#include <vector>

#include "engine/physics/collider_entry.h"

namespace engine {

struct Pair {
  int a = -1, b = -1;
  int next[2] = {-1, -1};
  int prev[2] = {-1, -1};
  bool touching = false;
  bool fresh = true;
  bool live = false;
  b2Vec2 point{0, 0};  // where they touch, while they do
};

class PairCache {
 public:
  explicit PairCache(std::vector<ColliderEntry>& entries) : entries_(entries) {}
  void Reserve(std::size_t n) {
    pairs_.reserve(n);
    free_.reserve(n);
  }

  /// Pairs two slots unless they are one, may not touch, or are paired already.
  void Add(int sa, int sb);
  void Destroy(int index);
  void DestroyAllOf(int slot);
  /// After a layer, group or matrix change: drops the slot's pairs the filter now refuses.
  void Refilter(int slot);

  /// Every pair by index, dead ones included (`live` false).
  std::vector<Pair>& pairs() { return pairs_; }

 private:
  static int Side(const Pair& p, int slot) { return p.a == slot ? 0 : 1; }
  Pair& At(int index) { return pairs_[static_cast<std::size_t>(index)]; }
  ColliderEntry& Entry(int slot) { return entries_[static_cast<std::size_t>(slot)]; }
  void Link(int index, int slot, int side);
  void Unlink(int index, int slot, int side);

  std::vector<ColliderEntry>& entries_;
  std::vector<Pair> pairs_;
  std::vector<int> free_;
};

}  // namespace engine
