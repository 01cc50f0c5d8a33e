// Keeps the leader markers readable: markers whose boxes would overlap each other or a panel
// of the display are moved apart by the least distance. A marker that overlaps nothing is left
// exactly where it was put. Markers pinned to the edge frame only slide along that frame, so
// they stay pointers at the edge, and keep their order along it, so a crowd of pointers spreads
// out without any of them hopping over its neighbours. A marker over a leader on screen may move
// any way. Screen pixels, origin at the bottom left.
#pragma once

#include <span>
#include <vector>

#include "engine/core/vector.h"

struct MarkerBox {
  engine::Vector2 min, max;

  static MarkerBox Around(engine::Vector2 centre, engine::Vector2 half) { return {centre - half, centre + half}; }
  /// Strictly overlapping: boxes that only touch leave each other alone.
  bool Overlaps(const MarkerBox& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
};

struct MarkerItem {
  /// Where the marker was put, the centre of its box.
  engine::Vector2 position;
  /// Half the size of its box.
  engine::Vector2 half;
  /// Pinned to `frame`'s border (an edge pointer) rather than floating over its leader.
  bool onEdge = false;
  MarkerBox frame;
  /// Where an edge item was placed last frame, if it was one: pointers whose leaders lie in
  /// much the same direction keep last frame's order rather than swap places back and forth.
  engine::Vector2 previous;
  bool hasPrevious = false;

  // Results.
  engine::Vector2 placed;
  bool moved = false;
};

class MarkerLayout {
 public:
  /// Gap left between boxes that had to be moved apart.
  static constexpr float kGap = 2;

  /// Places every item: those overlapping nothing stay. The other edge items are spread along
  /// the free stretches of their frame in their order, with the least total movement (squared);
  /// then the other floating items go, one after the other in the given order, to the nearest
  /// spot that meets nothing placed before, kept inside `screen`. The smallest edge squares
  /// sharing one frame are spread; other edge items, and an item with no free spot, each go to
  /// the nearest free spot along the frame, or stay where they were put.
  void Resolve(std::span<MarkerItem> items, std::span<const MarkerBox> panels, const MarkerBox& screen);
  /// Makes room for up to this many items and panels, so that no Resolve within them allocates.
  void Reserve(std::size_t items, std::size_t panels);

 private:
  /// A stretch of the frame's border in perimeter coordinates, and the items spread on it.
  struct Stretch {
    float from, to;
    int capacity, count;
  };
  bool Free(const MarkerBox& box) const;
  void PlaceFloating(MarkerItem& item, const MarkerBox& screen);
  /// The nearest free spot along the frame, on its own: for edge items that cannot be spread.
  void PlaceOnEdge(MarkerItem& item);
  void SpreadOnEdge(std::span<MarkerItem> items);

  // Reused every frame, so a steady frame allocates nothing.
  std::vector<MarkerBox> taken_;
  std::vector<float> xs_, ys_;
  std::vector<unsigned char> lone_;
  std::vector<std::size_t> edge_;
  std::vector<std::pair<float, float>> blocked_;
  std::vector<Stretch> stretches_;
  std::vector<int> home_;
  std::vector<float> at_, unwrapped_;
  struct Pool {
    float sum;
    int count;
  };
  std::vector<Pool> pools_;
  std::vector<std::pair<float, std::size_t>> edgeOrder_;
};
