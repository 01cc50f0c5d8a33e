// The crowd (small colliders on moving bodies: people and leaders) stays out of the broad
// phase's trees. Every one of them moves every frame, so a tree would be rebuilt for them at
// every step and searched at a depth that grows with the crowd. They go instead into a hashed
// grid rebuilt at each step, and every pair of neighbours is tested afresh: the same cost per
// person for five hundred people or twenty thousand. Internal to the physics folder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/spatial_hash.h"
#include "engine/physics/collider_entry.h"
#include "engine/physics/touch_list.h"

namespace engine {

class CrowdGrid {
 public:
  /// The farthest a collider of the grid may reach from its centre. The grid's cells are as
  /// wide as the two largest reaches of the step (so two colliders that touch lie in
  /// neighbouring cells), at most twice this.
  static constexpr float kReach = 1.0f;

  /// One collider of the crowd as the scans read it, packed (40 bytes: the filter's fields
  /// are flat, as a ContactFilter would add padding).
  struct Item {
    float x, z, radius;
    std::uint32_t layerMask;
    int layer;
    int group;
    const Object* key;
    int slot;
    bool box;
    bool trigger;
    ContactFilter filter() const { return {key, group, layer, layerMask}; }
  };

  void Reserve(std::size_t n) {
    crowd_.reserve(n);
    items_.reserve(n);
  }

  /// Whether an entry (synced) belongs in the grid rather than in a tree.
  static bool Belongs(const ColliderEntry& e) {
    if (e.bodyKind == BodyKind::Static || static_cast<unsigned>(e.layer) >= 32u) return false;
    return ReachOf(e) <= kReach;
  }

  /// Files the crowd's colliders by where they are at this step. The same pass over the
  /// entries ends the step's `moved` marks (the tree pairs have read them).
  void Build(std::vector<ColliderEntry>& entries);

  /// Every grid collider against its neighbours (each pair once, from the one earlier in the
  /// grid's order) into `touches`; then `withOthers(item)` for the colliders outside the grid.
  template <class Others>
  void Collide(const std::vector<ColliderEntry>& entries, TouchList& touches, Others&& withOthers) const {
    const int count = static_cast<int>(items_.size());
    for (int k = 0; k < count; ++k) {
      const Item& a = items_[static_cast<std::size_t>(k)];
      SpatialHash::Range runs[6];
      const int runCount = grid_.NeighbourRanges(a.x, a.z, runs);
      for (int r = 0; r < runCount; ++r) {
        for (std::uint32_t m = std::max(runs[r].begin, static_cast<std::uint32_t>(k + 1)); m < runs[r].end; ++m) {
          const Item& o = items_[m];
          if (!ShouldCollide(a.filter(), o.filter())) continue;
          // The entries are read only for boxes and touches: most neighbours are neither.
          b2Vec2 point;
          if (!a.box && !o.box) {
            if (!CircleOverlap(b2Vec2(a.x, a.z), a.radius, b2Vec2(o.x, o.z), o.radius, point)) continue;
          } else if (!Overlap(EntryOf(entries, a), EntryOf(entries, o), point)) {
            continue;
          }
          touches.Add(a.slot, EntryOf(entries, a).serial, o.slot, EntryOf(entries, o).serial, point,
                      a.trigger || o.trigger);
        }
      }
      withOthers(a);
    }
  }

  /// A crowd collider registered or reshaped between steps: queries see it before the next
  /// Build files it.
  void AddLate(int slot) { late_.push_back(slot); }
  void Forget(int slot) { std::erase(late_, slot); }

  /// Calls `visit(context, slot)` for the crowd's colliders along a ray on the plane (origin
  /// (ox, oz), direction (dx, dz)) on layers in `mask`: the cells under it in order, each with
  /// its neighbours (a collider reaches into the next cell), until `best` (which the visits may
  /// shorten) is behind. A collider may be visited more than once.
  void VisitAlongRay(float ox, float oz, float dx, float dz, std::uint32_t mask, const float& best,
                     void (*visit)(void* context, int slot), void* context) const;

 private:
  static const ColliderEntry& EntryOf(const std::vector<ColliderEntry>& entries, const Item& item) {
    return entries[static_cast<std::size_t>(item.slot)];
  }
  void VisitAround(float x, float z, void (*visit)(void*, int), void* context) const;

  static constexpr float kSmallestCell = 0.25f;
  SpatialHash grid_{2 * kReach};
  std::vector<Item> crowd_;                          // gathered at each step, in slot order
  std::vector<Item> items_;                          // the same, in the grid's order
  std::vector<int> late_;                            // crowd colliders registered since the grid was built
  std::uint32_t layers_ = 0;                         // layers that have a collider in the grid
  int cellMin_[2] = {0, 0}, cellMax_[2] = {-1, -1};  // the cells it covers (x, z)
};

}  // namespace engine
