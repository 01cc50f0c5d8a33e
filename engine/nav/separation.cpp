#include "engine/nav/separation.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Separation::Build(const std::vector<Body>& bodies) {
  bodies_ = &bodies;
  grid_.Build(bodies.size(), [&](std::size_t i, float& x, float& z) {
    x = bodies[i].x;
    z = bodies[i].z;
    return bodies[i].active;
  });
  const std::vector<std::uint32_t>& order = grid_.order();
  packed_.resize(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Body& b = bodies[order[k]];
    packed_[k] = {b.x, b.z, b.radius, order[k]};
  }
}

Vector3 Separation::Push(int i, float strength, float maxStep) const {
  const Body& me = (*bodies_)[static_cast<std::size_t>(i)];
  if (!me.active || !me.movable) return {};
  float px = 0, pz = 0;
  SpatialHash::Range runs[6];
  const int runCount = grid_.NeighbourRanges(me.x, me.z, runs);
  // Bounded work in a dense knot: the nearest few neighbours are enough to spread it, and the
  // others push it from their side.
  int examined = 0, pushes = 0;
  for (int r = 0; r < runCount; ++r) {
    for (std::uint32_t k = runs[r].begin; k < runs[r].end && examined < kMaxExamined && pushes < kMaxPushes; ++k) {
      const Entry& o = packed_[k];
      if (static_cast<int>(o.body) == i) continue;
      ++examined;
      const float ox = me.x - o.x, oz = me.z - o.z;
      const float minD = me.radius + o.radius;
      const float d2 = ox * ox + oz * oz;
      if (d2 >= minD * minD) continue;
      ++pushes;
      const float d = std::sqrt(d2);
      if (d < 1e-4f) {
        // On the very same spot: part along a direction that only the pair decides.
        const float a = static_cast<float>((static_cast<std::uint32_t>(i) * 2654435761u) >> 8) * 3.7e-7f;
        px += std::cos(a) * minD * 0.5f;
        pz += std::sin(a) * minD * 0.5f;
        continue;
      }
      // Each of the pair moves half the overlap.
      const float overlap = (minD - d) * 0.5f;
      px += ox / d * overlap;
      pz += oz / d * overlap;
    }
  }
  px *= strength;
  pz *= strength;
  const float len = std::sqrt(px * px + pz * pz);
  if (len > maxStep && len > 0) {
    px *= maxStep / len;
    pz *= maxStep / len;
  }
  return {px, 0, pz};
}

}  // namespace engine
