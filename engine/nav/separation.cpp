#include "engine/nav/separation.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::uint32_t Separation::Bucket(int cx, int cz) const {
  const std::uint32_t h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cz) * 19349663u;
  return h & mask_;
}

void Separation::Build(const std::vector<Body>& bodies) {
  bodies_ = &bodies;
  // Twice as many buckets as bodies, a power of two, so that most buckets hold one cell.
  std::uint32_t size = 64;
  while (size < bodies.size() * 2) size <<= 1;
  mask_ = size - 1;
  start_.assign(size + 1, 0);
  bucketOf_.resize(bodies.size());
  order_.resize(bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (!bodies[i].active) continue;
    const std::uint32_t b = Bucket(static_cast<int>(std::floor(bodies[i].x / kCell)),
                                   static_cast<int>(std::floor(bodies[i].z / kCell)));
    bucketOf_[i] = b;
    ++start_[b + 1];
  }
  for (std::uint32_t b = 0; b < size; ++b) start_[b + 1] += start_[b];
  // Counting sort, stable: bodies keep their order inside a bucket, so pushes are repeatable.
  next_.assign(start_.begin(), start_.end() - 1);
  for (std::size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].active)
      order_[next_[bucketOf_[i]]++] = {bodies[i].x, bodies[i].z, bodies[i].radius, static_cast<std::uint32_t>(i)};
}

Vector3 Separation::Push(int i, float strength, float maxStep) const {
  const Body& me = (*bodies_)[static_cast<std::size_t>(i)];
  if (!me.active || !me.movable) return {};
  const int cx = static_cast<int>(std::floor(me.x / kCell));
  const int cz = static_cast<int>(std::floor(me.z / kCell));
  float px = 0, pz = 0;
  std::uint32_t seen[9];
  int seenCount = 0;
  // Bounded work in a dense knot: the nearest few neighbours are enough to spread it, and the
  // others push it from their side.
  int examined = 0, pushes = 0;
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dx = -1; dx <= 1; ++dx) {
      const std::uint32_t b = Bucket(cx + dx, cz + dz);
      // Two cells may share a bucket: visit each bucket once.
      if (std::find(seen, seen + seenCount, b) != seen + seenCount) continue;
      seen[seenCount++] = b;
      for (std::uint32_t k = start_[b]; k < start_[b + 1] && examined < kMaxExamined && pushes < kMaxPushes; ++k) {
        const Entry& o = order_[k];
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
