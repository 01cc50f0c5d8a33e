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

float LengthOf(const Side& s) { return std::fabs(s.to - s.from); }

/// The perimeter coordinate of the point of the border nearest to `p`.
float PerimeterOf(const Side (&sides)[4], Vector2 p) {
  float best = std::numeric_limits<float>::infinity(), u = 0;
  for (const Side& side : sides) {
    const float t = std::clamp(Along(p, side.axis), std::min(side.from, side.to), std::max(side.from, side.to));
    const float off = std::fabs(Along(p, 1 - side.axis) - side.fixed) + std::fabs(t - Along(p, side.axis));
    if (off < best) {
      best = off;
      u = PerimeterAt(side, t);
    }
  }
  return u;
}

/// The point of the border at perimeter coordinate `u`, in [0, perimeter].
Vector2 PointAt(const Side (&sides)[4], float u) {
  for (int s = 0; s < 4; ++s) {
    const Side& side = sides[s];
    if (u <= side.start + LengthOf(side) || s == 3) {
      const float d = std::clamp(u - side.start, 0.0f, LengthOf(side));
      return OnSide(side, side.from + (side.to >= side.from ? d : -d));
    }
  }
  return {};
}

/// Distance along a loop of length `p` from `u` to the stretch [a, b].
float LoopDistance(float u, float a, float b, float p) {
  if (u >= a && u <= b) return 0;
  auto around = [p](float x, float y) {
    const float d = std::fabs(x - y);
    return std::min(d, p - d);
  };
  return std::min(around(u, a), around(u, b));
}

}  // namespace

bool MarkerLayout::Free(const MarkerBox& box) const {
  for (const MarkerBox& other : taken_)
    if (box.Overlaps(other)) return false;
  return true;
}

void MarkerLayout::Reserve(std::size_t items, std::size_t panels) {
  // The most each buffer can hold in one Resolve: from then on a frame with no more markers
  // or panels than any before allocates nothing, however the markers move.
  const std::size_t boxes = items + panels;
  taken_.reserve(boxes);
  xs_.reserve(3 + 2 * boxes);
  ys_.reserve(3 + 2 * boxes);
  lone_.reserve(items);
  edge_.reserve(items);
  blocked_.reserve(4 + 4 * boxes);
  stretches_.reserve(5 + 4 * boxes);
  home_.reserve(items);
  at_.reserve(items);
  unwrapped_.reserve(items);
  pools_.reserve(items);
  edgeOrder_.reserve(items);
}

void MarkerLayout::Resolve(std::span<MarkerItem> items, std::span<const MarkerBox> panels, const MarkerBox& screen) {
  Reserve(items.size(), panels.size());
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
  SpreadOnEdge(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (lone_[i] || (items[i].onEdge && std::find(edge_.begin(), edge_.end(), i) != edge_.end())) continue;
    MarkerItem& item = items[i];
    if (!Free(MarkerBox::Around(item.position, item.half))) {
      if (item.onEdge) PlaceOnEdge(item);
      else PlaceFloating(item, screen);
    }
    taken_.push_back(MarkerBox::Around(item.placed, item.half));
  }
}

// Pointers that overlap spread along the free stretches of the border in their order. Each
// stretch takes the pointers nearest to it, as many as fit; on a stretch the spacing constraint
// turns into a monotone one (shift the i-th by i spacings), solved by pooling adjacent
// violators, which gives the least total squared movement. Corners: a square on a side within
// one spacing of a corner could meet a square on the next side, so the two vertical sides keep
// one spacing clear at each end.
void MarkerLayout::SpreadOnEdge(std::span<MarkerItem> items) {
  edge_.clear();
  // The smallest pointers are spread: far groups show as small pointers, and they are the many.
  float smallest = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!lone_[i] && items[i].onEdge && items[i].half.x == items[i].half.y)
      smallest = std::min(smallest, items[i].half.x);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MarkerItem& it = items[i];
    if (lone_[i] || !it.onEdge || it.half.x != it.half.y || it.half.x != smallest) continue;
    if (!edge_.empty()) {
      const MarkerItem& first = items[edge_.front()];
      if (!(it.frame.min == first.frame.min) || !(it.frame.max == first.frame.max)) continue;
    }
    edge_.push_back(i);
  }
  if (edge_.empty()) return;
  const MarkerItem& first = items[edge_.front()];
  const Vector2 h = first.half;
  const float spacing = 2 * h.x + kGap;
  Side sides[4];
  float perimeter = 0;
  SidesOf(first.frame, sides, perimeter);

  blocked_.clear();
  for (const int s : {1, 3}) {
    blocked_.emplace_back(sides[s].start, sides[s].start + spacing);
    blocked_.emplace_back(sides[s].start + LengthOf(sides[s]) - spacing, sides[s].start + LengthOf(sides[s]));
  }
  for (const MarkerBox& b : taken_)
    for (const Side& side : sides) {
      const float across = 1 - side.axis == 0 ? h.x : h.y;
      if (!(side.fixed + across > Along(b.min, 1 - side.axis) && side.fixed - across < Along(b.max, 1 - side.axis)))
        continue;
      const float lo = std::max(Along(b.min, side.axis) - h.x - kGap, std::min(side.from, side.to));
      const float hi = std::min(Along(b.max, side.axis) + h.x + kGap, std::max(side.from, side.to));
      if (lo >= hi) continue;
      const float u0 = PerimeterAt(side, lo), u1 = PerimeterAt(side, hi);
      blocked_.emplace_back(std::min(u0, u1), std::max(u0, u1));
    }
  std::sort(blocked_.begin(), blocked_.end());
  stretches_.clear();
  float from = 0;
  for (const auto& [lo, hi] : blocked_) {
    if (lo > from) stretches_.push_back({from, lo, 0, 0});
    from = std::max(from, hi);
  }
  if (from < perimeter) stretches_.push_back({from, perimeter, 0, 0});
  // Centres on the open ends of blocked stretches are allowed: the boxes then just clear.
  for (Stretch& st : stretches_) st.capacity = static_cast<int>(std::floor((st.to - st.from) / spacing)) + 1;
  if (stretches_.empty()) {
    for (std::size_t i : edge_) taken_.push_back(MarkerBox::Around(items[i].placed, items[i].half));
    return;
  }

  // Each pointer to its nearest stretch; the overflow of a full one to the nearest with room.
  home_.assign(edge_.size(), -1);
  at_.resize(edge_.size());
  unwrapped_.resize(edge_.size());
  for (std::size_t k = 0; k < edge_.size(); ++k) {
    const MarkerItem& item = items[edge_[k]];
    at_[k] = PerimeterOf(sides, item.position);
    // The stretch it was on counts as a little nearer, so it does not flip between two.
    const float before = item.hasPrevious ? PerimeterOf(sides, item.previous) : -1;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t s = 0; s < stretches_.size(); ++s) {
      const bool was = before >= stretches_[s].from && before <= stretches_[s].to;
      const float d = LoopDistance(at_[k], stretches_[s].from, stretches_[s].to, perimeter) - (was ? spacing / 2 : 0);
      if (d < best) {
        best = d;
        home_[k] = static_cast<int>(s);
      }
    }
    ++stretches_[static_cast<std::size_t>(home_[k])].count;
  }
  for (std::size_t s = 0; s < stretches_.size(); ++s) {
    while (stretches_[s].count > stretches_[s].capacity) {
      // Move out the member farthest from the stretch's middle to the nearest stretch with room.
      const float mid = (stretches_[s].from + stretches_[s].to) / 2;
      int out = -1, to = -1;
      float far = -1;
      for (std::size_t k = 0; k < edge_.size(); ++k) {
        if (home_[k] != static_cast<int>(s)) continue;
        const float d = LoopDistance(at_[k], mid, mid, perimeter);
        if (d > far) {
          far = d;
          out = static_cast<int>(k);
        }
      }
      float best = std::numeric_limits<float>::infinity();
      for (std::size_t o = 0; o < stretches_.size(); ++o) {
        if (o == s || stretches_[o].count >= stretches_[o].capacity) continue;
        const float d =
            LoopDistance(at_[static_cast<std::size_t>(out)], stretches_[o].from, stretches_[o].to, perimeter);
        if (d < best) {
          best = d;
          to = static_cast<int>(o);
        }
      }
      if (to < 0) break;  // no room anywhere: the rest overlap where they are
      home_[static_cast<std::size_t>(out)] = to;
      --stretches_[s].count;
      ++stretches_[static_cast<std::size_t>(to)].count;
    }
  }

  for (std::size_t s = 0; s < stretches_.size(); ++s) {
    const Stretch& st = stretches_[s];
    if (st.count > st.capacity) continue;  // left where they were put
    // The members in order along the stretch, their coordinates unwrapped next to it.
    pools_.clear();
    edgeOrder_.clear();
    for (std::size_t k = 0; k < edge_.size(); ++k) {
      if (home_[k] != static_cast<int>(s)) continue;
      float u = at_[k];
      const float mid = (st.from + st.to) / 2;
      if (u - mid > perimeter / 2) u -= perimeter;
      if (mid - u > perimeter / 2) u += perimeter;
      // Ordered halfway between where they want to be and where they were: two that were
      // side by side swap only once their leaders' directions have passed a spacing apart.
      float key = u;
      if (const MarkerItem& item = items[edge_[k]]; item.hasPrevious) {
        float v = PerimeterOf(sides, item.previous);
        if (v - u > perimeter / 2) v -= perimeter;
        if (u - v > perimeter / 2) v += perimeter;
        key = (u + v) / 2;
      }
      edgeOrder_.emplace_back(key, k);
      unwrapped_[k] = u;
    }
    std::sort(edgeOrder_.begin(), edgeOrder_.end());
    // Pool adjacent violators over the shifted targets.
    for (std::size_t n = 0; n < edgeOrder_.size(); ++n) {
      pools_.push_back({unwrapped_[edgeOrder_[n].second] - static_cast<float>(n) * spacing, 1});
      while (pools_.size() > 1) {
        const Pool& b = pools_.back();
        const Pool& a = pools_[pools_.size() - 2];
        if (a.sum / static_cast<float>(a.count) <= b.sum / static_cast<float>(b.count)) break;
        const Pool merged{a.sum + b.sum, a.count + b.count};
        pools_.pop_back();
        pools_.back() = merged;
      }
    }
    const float hiShift = st.to - static_cast<float>(edgeOrder_.size() - 1) * spacing;
    std::size_t n = 0;
    for (const Pool& pool : pools_)
      for (int c = 0; c < pool.count; ++c, ++n) {
        const float y = std::clamp(pool.sum / static_cast<float>(pool.count), st.from, hiShift);
        const float u = y + static_cast<float>(n) * spacing;
        MarkerItem& item = items[edge_[edgeOrder_[n].second]];
        const bool stays = std::fabs(u - unwrapped_[edgeOrder_[n].second]) < 1e-3f &&
                           Vector2::Distance(PointAt(sides, at_[edgeOrder_[n].second]), item.position) < 1e-3f;
        if (!stays) {
          item.placed = PointAt(sides, u);
          item.moved = true;
        }
      }
  }
  for (std::size_t i : edge_) taken_.push_back(MarkerBox::Around(items[i].placed, items[i].half));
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
    const float t =
        std::clamp(Along(item.position, side.axis), std::min(side.from, side.to), std::max(side.from, side.to));
    const float gap = off + std::fabs(t - Along(item.position, side.axis));
    if (gap < nearest) {
      nearest = gap;
      home = s;
    }
  }
  const Side& hs = sides[home];
  const float here =
      PerimeterAt(hs, std::clamp(Along(item.position, hs.axis), std::min(hs.from, hs.to), std::max(hs.from, hs.to)));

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
