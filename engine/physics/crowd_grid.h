// The crowd (small colliders on moving bodies: people and leaders) stays out of the broad
// phase's trees. Every one of them moves every frame, so a tree would be rebuilt for them at
// every step and searched at a depth that grows with the crowd. They go instead into a hashed
// grid rebuilt at each step, and every pair of neighbours is tested afresh: the same cost per
// person for five hundred people or twenty thousand. Internal to the physics folder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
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

  /// One collider of the crowd as the scans read it, packed in 40 bytes: the filter's fields
  /// are flat (a ContactFilter would add padding), and the serial rides along, so that a
  /// touch names both sides without a look at their entries.
  struct Item {
    float x, z, radius;
    std::uint32_t layerMask;
    int group;
    int slot;
    const Object* key;
    std::uint32_t serial;
    std::uint8_t layer;  // 0..31: the grid holds no other
    bool box;
    bool trigger;
    bool changed;  // its entry changed in this step
    ContactFilter filter() const { return {key, group, layer, layerMask}; }
  };

  void Reserve(std::size_t n) {
    crowd_.reserve(n);
    byLayer_.reserve(n);
    cells_.reserve(n);
    cellsGathered_.reserve(n);
    items_.reserve(n);
    visited_.reserve(n);
    layerRunEnd_.reserve(n);
  }

  /// Whether an entry (synced) belongs in the grid rather than in a tree.
  static bool Belongs(const ColliderEntry& e) {
    if (e.bodyKind == BodyKind::Static || static_cast<unsigned>(e.layer) >= 32u) return false;
    return ReachOf(e) <= kReach;
  }

  /// Starts this step's gathering of the crowd; `Gather` then takes each of its entries (synced)
  /// in slot order, and `Build` files them by where they are.
  void BeginGather() {
    late_.clear();
    crowd_.clear();
    reach_ = 0;
    lo_[0] = lo_[1] = std::numeric_limits<float>::max();
    hi_[0] = hi_[1] = std::numeric_limits<float>::lowest();
    for (int l = 0; l < 32; ++l) perLayer_[l] = 0;
  }
  void Gather(const ColliderEntry& e, int slot) {
    crowd_.push_back({e.center.x, e.center.y, e.hx, e.layerMask, e.group, slot, e.key, e.serial,
                      static_cast<std::uint8_t>(e.layer), e.box(), e.trigger, e.changed});
    reach_ = std::max(reach_, ReachOf(e));
    if (perLayer_[e.layer]++ == 0) rowOf_[e.layer] = e.layerMask;
    lo_[0] = std::min(lo_[0], e.center.x);
    lo_[1] = std::min(lo_[1], e.center.y);
    hi_[0] = std::max(hi_[0], e.center.x);
    hi_[1] = std::max(hi_[1], e.center.y);
  }
  void Build();

  /// How many colliders of the grid may touch colliders on `layer` (0..31), as of Build.
  int TouchersOf(int layer) const { return touchers_[layer]; }

  /// Calls `visit(item)` once for every grid collider that may reach into the box
  /// [lo, hi] (a superset: the caller tests the shapes).
  template <class Visit>
  void VisitBox(b2Vec2 lo, b2Vec2 hi, Visit&& visit) {
    if (items_.empty()) return;
    // A collider whose centre is within its reach of the box lies in the box's cells or the
    // ring around them; none lies outside the cells the grid covers.
    const int x0 = std::max(grid_.CellOf(lo.x - reach_), cellMin_[0]);
    const int z0 = std::max(grid_.CellOf(lo.y - reach_), cellMin_[1]);
    const int x1 = std::min(grid_.CellOf(hi.x + reach_), cellMax_[0]);
    const int z1 = std::min(grid_.CellOf(hi.y + reach_), cellMax_[1]);
    if (x0 > x1 || z0 > z1) return;
    const long blocks = static_cast<long>((x1 - x0) / 3 + 1) * ((z1 - z0) / 3 + 1);
    if (blocks * 9 >= static_cast<long>(items_.size())) {
      for (const Item& item : items_) visit(item);  // as cheap as the cells, and each once
      return;
    }
    // By blocks of 3 x 3 cells; blocks a window apart share buckets, so each collider is
    // marked as it is visited.
    if (++stamp_ == 0) {
      std::fill(visited_.begin(), visited_.end(), 0u);
      stamp_ = 1;
    }
    const float cell = grid_.cellSize();
    for (int cz = z0 + 1; cz <= z1 + 1; cz += 3)
      for (int cx = x0 + 1; cx <= x1 + 1; cx += 3) {
        SpatialHash::Range runs[6];
        const int n =
            grid_.NeighbourRanges((static_cast<float>(cx) + 0.5f) * cell, (static_cast<float>(cz) + 0.5f) * cell, runs);
        for (int r = 0; r < n; ++r)
          for (std::uint32_t i = runs[r].begin; i < runs[r].end; ++i) {
            if (visited_[i] == stamp_) continue;
            visited_[i] = stamp_;
            visit(items_[i]);
          }
      }
  }

  /// Every grid collider against its neighbours (each pair once, from the one earlier in the
  /// grid's order) into `touches`; then `withOthers(item)` for the colliders outside the grid.
  template <class Others>
  void Collide(const std::vector<ColliderEntry>& entries, TouchList& touches, Others&& withOthers) const {
    const int count = static_cast<int>(items_.size());
    // The grid's order files the colliders of one cell side by side, and they share their
    // neighbourhood: it is looked up once per cell.
    SpatialHash::Range runs[6];
    int runCount = 0;
    for (int k = 0; k < count; ++k) {
      const Item& a = items_[static_cast<std::size_t>(k)];
      const std::uint64_t cell = cells_[static_cast<std::size_t>(k)];
      if (k == 0 || cell != cells_[static_cast<std::size_t>(k - 1)]) runCount = RangesAround(cell, runs);
      for (int r = 0; r < runCount; ++r) {
        for (std::uint32_t m = std::max(runs[r].begin, static_cast<std::uint32_t>(k + 1)); m < runs[r].end; ++m) {
          const Item& o = items_[m];
          // Most neighbours are of a group that ignores itself, filed side by side: the layer
          // test goes first, and skips the whole run of its layer.
          if (!((a.layerMask >> o.layer) & 1u)) {
            m = layerRunEnd_[m] - 1;
            continue;
          }
          TouchIfMeeting(entries, touches, a, o, cell == cells_[m]);
        }
      }
      withOthers(a);
    }
  }

  /// Adds the touch of `first` with `second` when their filters let them meet and they do.
  [[gnu::always_inline]] void TouchIfMeeting(const std::vector<ColliderEntry>& entries, TouchList& touches,
                                             const Item& first, const Item& second, bool sameCell) const {
    if (!ShouldCollide(first.filter(), second.filter())) return;
    // The entries are read only for boxes and touches: most neighbours are neither.
    b2Vec2 point;
    if (!first.box && !second.box) {
      if (!CircleTouch(first, second, sameCell, point)) return;
    } else if (!Overlap(EntryOf(entries, first), EntryOf(entries, second), point)) {
      return;
    }
    touches.Add(first.slot, first.serial, second.slot, second.serial, point, first.trigger || second.trigger);
  }

  /// As Collide, but only for the pairs of which at least one side changed (the items are of
  /// this step's Build), and `withOthers(item)` only for the changed. Each pair is tested as
  /// Collide tests it, from the side earlier in the grid's order.
  template <class Others>
  void CollideChanged(const std::vector<ColliderEntry>& entries, TouchList& touches, Others&& withOthers) const {
    const int count = static_cast<int>(items_.size());
    for (int k = 0; k < count; ++k) {
      const Item& a = items_[static_cast<std::size_t>(k)];
      if (!a.changed) continue;
      const std::uint64_t cell = cells_[static_cast<std::size_t>(k)];
      SpatialHash::Range runs[6];
      const int runCount = RangesAround(cell, runs);
      for (int r = 0; r < runCount; ++r) {
        for (std::uint32_t m = runs[r].begin; m < runs[r].end; ++m) {
          const Item& o = items_[m];
          // The matrix is symmetric: a's row decides for both orders.
          if (!((a.layerMask >> o.layer) & 1u)) {
            m = layerRunEnd_[m] - 1;
            continue;
          }
          const std::uint32_t self = static_cast<std::uint32_t>(k);
          if (m == self || (o.changed && m < self)) continue;  // itself, or tested from o
          const Item& first = m < self ? o : a;
          const Item& second = m < self ? a : o;
          TouchIfMeeting(entries, touches, first, second, cell == cells_[m]);
        }
      }
      withOthers(a);
    }
  }

  /// How many colliders the grid holds, as of Build.
  int size() const { return static_cast<int>(items_.size()); }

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
  /// Two circles of the grid, `a` before `b` in its order. The point of a contact is on the rim
  /// of the one with the lower slot when both share a cell (the order within a bucket used to
  /// be the slots'), else of `a`; only solid contacts report it, so only they look.
  static bool CircleTouch(const Item& a, const Item& b, bool sameCell, b2Vec2& point) {
    const bool flip = !a.trigger && !b.trigger && b.slot < a.slot && sameCell;
    if (flip) return CircleOverlap(b2Vec2(b.x, b.z), b.radius, b2Vec2(a.x, a.z), a.radius, point);
    return CircleOverlap(b2Vec2(a.x, a.z), a.radius, b2Vec2(b.x, b.z), b.radius, point);
  }
  /// The cells (x, z) packed as in `cells_`, and their neighbourhood.
  static std::uint64_t PackCell(int cx, int cz) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32 | static_cast<std::uint32_t>(cz);
  }
  int RangesAround(std::uint64_t cell, SpatialHash::Range runs[6]) const {
    return grid_.NeighbourRangesOfCell(static_cast<int>(static_cast<std::uint32_t>(cell >> 32)),
                                       static_cast<int>(static_cast<std::uint32_t>(cell)), runs);
  }
  static const ColliderEntry& EntryOf(const std::vector<ColliderEntry>& entries, const Item& item) {
    return entries[static_cast<std::size_t>(item.slot)];
  }
  void VisitAround(float x, float z, void (*visit)(void*, int), void* context) const;

  static constexpr float kSmallestCell = 0.25f;
  SpatialHash grid_{2 * kReach};
  std::vector<Item> crowd_;                          // gathered at each step, in slot order
  std::vector<std::uint32_t> byLayer_;               // positions in crowd_, by layer
  std::vector<Item> items_;                          // the same, in the grid's order
  std::vector<std::uint64_t> cells_;                 // by position in items_: its cell (x, z) packed
  std::vector<std::uint64_t> cellsGathered_;         // the same, by position in crowd_
  std::vector<int> late_;                            // crowd colliders registered since the grid was built
  std::vector<std::uint32_t> layerRunEnd_;           // by position in items_: where its layer's run ends
  std::vector<std::uint32_t> visited_;               // VisitBox's marks, by position in items_
  std::uint32_t stamp_ = 0;                          // the mark of the current VisitBox
  std::uint32_t layers_ = 0;                         // layers that have a collider in the grid
  float reach_ = 0;                                  // the largest reach in the grid
  float lo_[2] = {0, 0}, hi_[2] = {0, 0};            // the centres' bounds while gathering
  int perLayer_[32] = {};                            // colliders gathered on each layer
  std::uint32_t rowOf_[32] = {};                     // the matrix row of each gathered layer
  int touchers_[32] = {};                            // see TouchersOf
  int cellMin_[2] = {0, 0}, cellMax_[2] = {-1, -1};  // the cells it covers (x, z)
};

}  // namespace engine
