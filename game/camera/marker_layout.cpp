#include "game/camera/marker_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

using engine::Vector2;

namespace {

/// One side of the edge frame: the marker slides along `axis` (0 x, 1 y) with the other
/// coordinate held at `fixed`; `start` is the perimeter coordinate where `from` lies.
struct Side {
  int axis;
  float fixed, from, to, start;
};

float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
Vector2 OnSide(const Side& s, float t) { return s.axis == 0 ? Vector2{t, s.fixed} : Vector2{s.fixed, t}; }

/// The frame's border as four sides, clockwise from the top left corner.
void SidesOf(const MarkerBox& f, Side (&sides)[4], float& perimeter) {
  const float w = f.max.x - f.min.x, h = f.max.y - f.min.y;
  sides[0] = {0, f.max.y, f.min.x, f.max.x, 0};
  sides[1] = {1, f.max.x, f.max.y, f.min.y, w};
  sides[2] = {0, f.min.y, f.max.x, f.min.x, w + h};
  sides[3] = {1, f.min.x, f.min.y, f.max.y, 2 * w + h};
  perimeter = 2 * (w + h);
}

float PerimeterAt(const Side& s, float t) { return s.start + std::fabs(t - s.from); }

bool Within(const Side& s, float t) { return t >= std::min(s.from, s.to) && t <= std::max(s.from, s.to); }

}  // namespace

bool MarkerLayout::Free(const MarkerBox& box) const {
  for (const MarkerBox& other : taken_)
    if (box.Overlaps(other)) return false;
  return true;
}

void MarkerLayout::Resolve(std::span<MarkerItem> items, std::span<const MarkerBox> panels, const MarkerBox& screen) {
  taken_.assign(panels.begin(), panels.end());
  lone_.assign(items.size(), 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MarkerBox box = MarkerBox::Around(items[i].position, items[i].half);
    for (const MarkerBox& panel : panels)
      if (box.Overlaps(panel)) lone_[i] = 0;
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (box.Overlaps(MarkerBox::Around(items[j].position, items[j].half))) lone_[i] = lone_[j] = 0;
  }
  // The untouched ones first, so that no moved marker lands on them.
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].placed = items[i].position;
    items[i].moved = false;
    if (lone_[i]) taken_.push_back(MarkerBox::Around(items[i].position, items[i].half));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (lone_[i]) continue;
    MarkerItem& item = items[i];
    if (!Free(MarkerBox::Around(item.position, item.half))) {
      if (item.onEdge)
        PlaceOnEdge(item);
      else
        PlaceFloating(item, screen);
    }
    taken_.push_back(MarkerBox::Around(item.placed, item.half));
  }
}

// The nearest free spot has each coordinate either where the marker was put or just clear of
// some box's side (or the screen's), so those coordinates are the only ones worth trying.
void MarkerLayout::PlaceFloating(MarkerItem& item, const MarkerBox& screen) {
  const Vector2 h = item.half;
  xs_.clear();
  ys_.clear();
  xs_.push_back(item.position.x);
  ys_.push_back(item.position.y);
  xs_.push_back(screen.min.x + h.x);
  xs_.push_back(screen.max.x - h.x);
  ys_.push_back(screen.min.y + h.y);
  ys_.push_back(screen.max.y - h.y);
  for (const MarkerBox& b : taken_) {
    xs_.push_back(b.min.x - h.x - kGap);
    xs_.push_back(b.max.x + h.x + kGap);
    ys_.push_back(b.min.y - h.y - kGap);
    ys_.push_back(b.max.y + h.y + kGap);
  }
  float best = std::numeric_limits<float>::infinity();
  for (float x : xs_) {
    if (x - h.x < screen.min.x || x + h.x > screen.max.x) continue;
    for (float y : ys_) {
      if (y - h.y < screen.min.y || y + h.y > screen.max.y) continue;
      const Vector2 p{x, y};
      const float d = (p - item.position).sqrMagnitude();
      if (d >= best || !Free(MarkerBox::Around(p, h))) continue;
      best = d;
      item.placed = p;
      item.moved = true;
    }
  }
}

// Along the frame the free stretches end where the marker just clears a box or at a corner.
void MarkerLayout::PlaceOnEdge(MarkerItem& item) {
  Side sides[4];
  float perimeter = 0;
  SidesOf(item.frame, sides, perimeter);
  // Where the marker sits on the frame: the side it is nearest to.
  int home = 0;
  float nearest = std::numeric_limits<float>::infinity();
  for (int s = 0; s < 4; ++s) {
    const Side& side = sides[s];
    const float off = std::fabs(Along(item.position, 1 - side.axis) - side.fixed);
    const float t = std::clamp(Along(item.position, side.axis), std::min(side.from, side.to), std::max(side.from, side.to));
    const float gap = off + std::fabs(t - Along(item.position, side.axis));
    if (gap < nearest) {
      nearest = gap;
      home = s;
    }
  }
  const Side& hs = sides[home];
  const float here = PerimeterAt(
      hs, std::clamp(Along(item.position, hs.axis), std::min(hs.from, hs.to), std::max(hs.from, hs.to)));

  float best = std::numeric_limits<float>::infinity();
  auto consider = [&](const Side& side, float t) {
    if (!Within(side, t)) return;
    const float u = PerimeterAt(side, t);
    const float d = std::min(std::fabs(u - here), perimeter - std::fabs(u - here));
    if (d >= best) return;
    const Vector2 p = OnSide(side, t);
    if (!Free(MarkerBox::Around(p, item.half))) return;
    best = d;
    item.placed = p;
    item.moved = true;
  };
  for (const Side& side : sides) {
    const float h = Along(item.half, side.axis);
    consider(side, side.from);
    consider(side, side.to);
    consider(side, Along(item.position, side.axis));
    for (const MarkerBox& b : taken_) {
      consider(side, Along(b.min, side.axis) - h - kGap);
      consider(side, Along(b.max, side.axis) + h + kGap);
    }
  }
}
