#include "engine/nav/separation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Four lanes of the compiler's vector extension (SSE on x86, NEON on ARM).
using F4 = float __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

constexpr float kFar = 1e30f;  // a padding entry's place: never within reach
constexpr std::uint32_t kNobody = 0xffffffffu;

F4 Splat(float v) { return F4{v, v, v, v}; }
F4 Load(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
U4 LoadIds(const std::uint32_t* p) {
  U4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
/// How many of four lanes a mask holds.
int Count(std::uint32_t bits) {
  static constexpr unsigned char kCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  return kCount[bits & 0xfu];
}
/// One bit per lane that a comparison found true.
std::uint32_t Bits(I4 m) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
  return (m[0] & 1u) | (m[1] & 2u) | (m[2] & 4u) | (m[3] & 8u);
#endif
}

}  // namespace

void Separation::Build(const std::vector<Body>& bodies) {
  bodies_ = &bodies;
  grid_.Build(bodies.size(), [&](std::size_t i, float& x, float& z) {
    x = bodies[i].x;
    z = bodies[i].z;
    return bodies[i].active;
  });
  const std::vector<std::uint32_t>& order = grid_.order();
  const std::size_t n = order.size();
  xs_.resize(n + kPad);
  zs_.resize(n + kPad);
  radii_.resize(n + kPad);
  ids_.resize(n + kPad);
  movable_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Body& b = bodies[order[k]];
    xs_[k] = b.x;
    zs_[k] = b.z;
    radii_[k] = b.radius;
    ids_[k] = order[k];
    movable_[k] = b.movable;
  }
  for (std::size_t k = n; k < n + kPad; ++k) {
    xs_[k] = zs_[k] = kFar;
    radii_[k] = 0;
    ids_[k] = kNobody;
  }
}

Vector3 Separation::Push(int i, float strength, float maxStep) const {
  const Body& me = (*bodies_)[static_cast<std::size_t>(i)];
  if (!me.active || !me.movable) return {};
  return Capped(Overlaps(me.x, me.z, me.radius, static_cast<std::uint32_t>(i), strength), maxStep);
}

Separation::Flat Separation::Overlaps(float x, float z, float radius, std::uint32_t self, float strength) const {
  SpatialHash::Range runs[6];
  const int runCount = grid_.NeighbourRanges(x, z, runs);
  // Bounded work in a dense knot: the nearest few neighbours are enough to spread it, and the
  // others push it from their side. Those that push are picked first, four candidates at a
  // time in the grid's order; then they push in that order.
  const F4 mx = Splat(x), mz = Splat(z), mr = Splat(radius);
  const U4 mine = {self, self, self, self};
  std::uint32_t hits[kMaxPushes];
  int examined = 0, pushes = 0;
  bool full = false;
  for (int r = 0; r < runCount && !full; ++r) {
    for (std::uint32_t k = runs[r].begin; k < runs[r].end && !full; k += 4) {
      const F4 ox = mx - Load(xs_.data() + k), oz = mz - Load(zs_.data() + k);
      const F4 minD = mr + Load(radii_.data() + k);
      const std::uint32_t lanes = runs[r].end - k >= 4 ? 0xfu : (1u << (runs[r].end - k)) - 1;
      const std::uint32_t far = Bits(ox * ox + oz * oz >= minD * minD);
      const std::uint32_t other = lanes & ~Bits(LoadIds(ids_.data() + k) == mine);
      std::uint32_t near = other & ~far;
      const int others = Count(other), nears = Count(near);
      if (examined + others < kMaxExamined && pushes + nears < kMaxPushes) {
        examined += others;
        for (; near; near &= near - 1) hits[pushes++] = k + static_cast<std::uint32_t>(__builtin_ctz(near));
        continue;
      }
      // The limit falls in these four: one by one, as far as it.
      for (std::uint32_t j = 0; j < 4 && !full; ++j) {
        if (!(other >> j & 1u)) continue;
        ++examined;
        if (near >> j & 1u) hits[pushes++] = k + j;
        full = examined >= kMaxExamined || pushes >= kMaxPushes;
      }
    }
  }
  float px = 0, pz = 0;
  for (int p = 0; p < pushes; ++p) {
    const std::uint32_t k = hits[p];
    const float ox = x - xs_[k], oz = z - zs_[k];
    const float minD = radius + radii_[k];
    const float d = std::sqrt(ox * ox + oz * oz);
    if (d < 1e-4f) {
      // On the very same spot: part along a direction that only the pair decides.
      const float a = static_cast<float>((self * 2654435761u) >> 8) * 3.7e-7f;
      px += std::cos(a) * minD * 0.5f;
      pz += std::sin(a) * minD * 0.5f;
      continue;
    }
    // Each of the pair moves half the overlap.
    const float overlap = (minD - d) * 0.5f;
    px += ox / d * overlap;
    pz += oz / d * overlap;
  }
  return {px * strength, pz * strength};
}

}  // namespace engine
