// Keeps the leader markers readable: markers whose boxes would overlap each other or a panel
// of the display are moved apart by the least distance. A marker over a leader on screen may
// move any way; a marker pinned to the edge frame only slides along that frame, so it stays a
// pointer at the edge. A marker that overlaps nothing is left exactly where it was put.
// Screen pixels, origin at the bottom left.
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

  // Results.
  engine::Vector2 placed;
  bool moved = false;
};

class MarkerLayout {
 public:
  /// Gap left between boxes that had to be moved apart.
  static constexpr float kGap = 2;

  /// Places every item: those overlapping nothing stay, the others go, one after the other in
  /// the given order, to the nearest spot that meets no panel and no marker placed before, kept
  /// inside `screen`. An item with no free spot at all stays where it was put.
  void Resolve(std::span<MarkerItem> items, std::span<const MarkerBox> panels, const MarkerBox& screen);

 private:
  bool Free(const MarkerBox& box) const;
  void PlaceFloating(MarkerItem& item, const MarkerBox& screen);
  void PlaceOnEdge(MarkerItem& item);

  // Reused every frame, so a steady frame allocates nothing.
  std::vector<MarkerBox> taken_;
  std::vector<float> xs_, ys_;
  std::vector<unsigned char> lone_;
};
