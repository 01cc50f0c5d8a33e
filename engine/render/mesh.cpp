#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/figure_rig.h"

namespace engine {
namespace {

struct Paint {
  float r, g, b;
  VertexPaint mode;
};

constexpr Paint kTint{1, 1, 1, VertexPaint::Tinted};

void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Paint p, float bone) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Vector3& v : {a, b, c, d})
    m.vertices.push_back({{v.x, v.y, v.z}, {n.x, n.y, n.z}, {p.r, p.g, p.b, static_cast<float>(p.mode)}, bone});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

/// An axis-aligned box from lo to hi; faces wound counter-clockwise seen from outside.
void AddBox(MeshData& m, Vector3 lo, Vector3 hi, Paint p, float bone, bool withBottom = false) {
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  AddQuad(m, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, p, bone);   // +z
  AddQuad(m, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1}, p, bone);  // -z
  AddQuad(m, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0}, p, bone);   // +x
  AddQuad(m, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0}, p, bone);  // -x
  AddQuad(m, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {0, 1, 0}, p, bone);   // +y
  if (withBottom) AddQuad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, p, bone);
}

/// A flat ring (or disc when inner is 0) facing up at height y.
void AddRing(MeshData& m, float inner, float outer, float y, int segments, Paint p, float bone) {
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * mathf::kPi * i / segments, a1 = 2 * mathf::kPi * (i + 1) / segments;
    const Vector3 o0{std::cos(a0) * outer, y, std::sin(a0) * outer}, o1{std::cos(a1) * outer, y, std::sin(a1) * outer};
    const Vector3 i0{std::cos(a0) * inner, y, std::sin(a0) * inner}, i1{std::cos(a1) * inner, y, std::sin(a1) * inner};
    AddQuad(m, i0, i1, o1, o0, {0, 1, 0}, p, bone);
  }
}

void ComputeBounds(MeshData& m) {
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const MeshVertex& v : m.vertices) {
    lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
    hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
  }
  if (m.vertices.empty()) lo = hi = {};
  m.bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

MeshData BuildFigure() {
  using namespace figure_rig;
  MeshData m;
  constexpr Paint skin{0.96f, 0.78f, 0.62f, VertexPaint::Fixed};
  constexpr Paint hair{0.22f, 0.15f, 0.10f, VertexPaint::Fixed};
  constexpr Paint shoe{0.12f, 0.12f, 0.14f, VertexPaint::Fixed};
  constexpr Paint shadow{0.0f, 0.0f, 0.0f, VertexPaint::Shadow};
  constexpr Paint sleeve{0.82f, 0.82f, 0.82f, VertexPaint::Tinted};
  constexpr Paint trousers{0.55f, 0.55f, 0.6f, VertexPaint::Tinted};
  // A soft contact shadow that never moves with the bones.
  AddRing(m, 0.0f, 0.42f, 0.03f, 10, shadow, -1);
  AddBox(m, {-0.23f, 0.88f, -0.14f}, {0.23f, 1.46f, 0.14f}, kTint, kTorso);
  AddBox(m, {-0.16f, 1.46f, -0.15f}, {0.16f, 1.76f, 0.15f}, skin, kHead);
  AddBox(m, {-0.17f, 1.70f, -0.17f}, {0.17f, 1.82f, 0.16f}, hair, kHead);
  AddBox(m, {-0.17f, 1.50f, -0.17f}, {0.17f, 1.72f, -0.13f}, hair, kHead);  // back of the head
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const float bone = static_cast<float>(side == 0 ? kArmLeft : kArmRight);
    const float ax0 = s < 0 ? -0.36f : 0.23f, ax1 = s < 0 ? -0.23f : 0.36f;
    AddBox(m, {ax0, 1.00f, -0.08f}, {ax1, 1.44f, 0.08f}, sleeve, bone);
    AddBox(m, {ax0 + 0.01f, 0.86f, -0.07f}, {ax1 - 0.01f, 1.00f, 0.07f}, skin, bone);
    const float legBone = static_cast<float>(side == 0 ? kLegLeft : kLegRight);
    const float lx0 = s < 0 ? -0.21f : 0.01f, lx1 = s < 0 ? -0.01f : 0.21f;
    AddBox(m, {lx0, 0.10f, -0.10f}, {lx1, 0.92f, 0.10f}, trousers, legBone);
    AddBox(m, {lx0 - 0.01f, 0.0f, -0.11f}, {lx1 + 0.01f, 0.10f, 0.16f}, shoe, legBone);
  }
  return m;
}

MeshData BuildCrown() {
  MeshData m;
  constexpr Paint gem{0.85f, 0.1f, 0.2f, VertexPaint::Fixed};
  constexpr int kPoints = 6;
  constexpr float r = 0.35f, band = 0.14f, tip = 0.38f;
  for (int i = 0; i < kPoints * 2; ++i) {
    const float a0 = 2 * mathf::kPi * i / (kPoints * 2), a1 = 2 * mathf::kPi * (i + 1) / (kPoints * 2);
    const Vector3 p0{std::cos(a0) * r, 0, std::sin(a0) * r}, p1{std::cos(a1) * r, 0, std::sin(a1) * r};
    const Vector3 n = Vector3{std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)};
    // The band, outside and inside so it reads from any side.
    AddQuad(m, p1, p0, p0 + Vector3{0, band, 0}, p1 + Vector3{0, band, 0}, n, kTint, -1);
    AddQuad(m, p0, p1, p1 + Vector3{0, band, 0}, p0 + Vector3{0, band, 0}, -n, kTint, -1);
    if (i % 2 == 0) {  // a spike over every other segment
      const Vector3 top = (p0 + p1) * 0.5f + Vector3{0, tip, 0};
      const auto base = static_cast<std::uint32_t>(m.vertices.size());
      for (const Vector3& v : {p1 + Vector3{0, band, 0}, p0 + Vector3{0, band, 0}, top})
        m.vertices.push_back({{v.x, v.y, v.z}, {n.x, 0.4f, n.z}, {1, 1, 1, 0}, -1});
      for (std::uint32_t k : {0u, 1u, 2u, 1u, 0u, 2u}) m.indices.push_back(base + k);
      const Vector3 c = (p0 + p1) * 0.5f * 1.02f + Vector3{0, band * 0.5f, 0};
      AddBox(m, c - Vector3{0.035f, 0.035f, 0.035f}, c + Vector3{0.035f, 0.035f, 0.035f}, gem, -1);
    }
  }
  return m;
}

MeshData BuildMarker() {
  MeshData m;
  AddRing(m, 0.8f, 1.0f, 0.0f, 32, kTint, -1);
  return m;
}

MeshData BuildBox() {
  MeshData m;
  AddBox(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, VertexPaint::Facade}, -1);
  return m;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  MeshData m;
  switch (kind) {
    case MeshKind::Box: m = BuildBox(); break;
    case MeshKind::Figure: m = BuildFigure(); break;
    case MeshKind::Crown: m = BuildCrown(); break;
    case MeshKind::Marker: m = BuildMarker(); break;
    case MeshKind::Ground: m = BuildGroundMesh({1, 0, 1}, {}); break;
    case MeshKind::Count: break;
  }
  ComputeBounds(m);
  return m;
}

MeshData BuildGroundMesh(Vector3 size, const GroundStyle& style) {
  MeshData m;
  const float hx = size.x * 0.5f, hz = size.z * 0.5f;
  // A flat rectangle facing up, from (x0, z0) to (x1, z1).
  auto rect = [&m](float x0, float x1, float z0, float z1, float y, Paint p) {
    AddQuad(m, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, {0, 1, 0}, p, -1);
  };
  if (!(style.blockSpacing > 0.5f && style.streetWidth > 0.0f)) {
    rect(-hx, hx, -hz, hz, 0, kTint);
    ComputeBounds(m);
    return m;
  }
  auto fixed = [](Color c) { return Paint{c.r, c.g, c.b, VertexPaint::Fixed}; };
  const Paint asphalt = fixed(style.asphalt), kerb = fixed(style.kerb), paint = fixed(style.lanePaint);
  const float w = style.streetWidth * 0.5f, s = style.blockSpacing;
  const float kerbWidth = 0.6f;
  // Each layer (blocks at 0, kerbs 0.01 above, asphalt 0.02, the lane paint 0.03) reaches this
  // far under the one above it, never further: a view along the ground sees the lower layer
  // past the edge of the higher one, but no pixel is covered by many layers.
  const float under = 0.5f;
  const int maxLines = 512;
  auto lines = [&](float half, float offset) {
    std::vector<float> centres;
    const float first = offset - std::floor((offset + half) / s) * s;
    int n = 0;
    for (float c = first; c <= half && n < maxLines; c += s, ++n)
      if (c >= -half) centres.push_back(c);
    return centres;
  };
  const std::vector<float> xs = lines(hx, style.offset.x), zs = lines(hz, style.offset.y);
  const float reach = w + kerbWidth;  // a street's half width, kerbs included
  // The stretches between streets along one axis, each reaching `under` beneath the kerbs.
  auto gaps = [&](const std::vector<float>& centres, float half) {
    std::vector<std::pair<float, float>> out;
    float from = -half;
    for (float c : centres) {
      if (c - reach + under > from) out.push_back({from, c - reach + under});
      from = c + reach - under;
    }
    if (half > from) out.push_back({from, half});
    return out;
  };
  for (const auto& [x0, x1] : gaps(xs, hx))
    for (const auto& [z0, z1] : gaps(zs, hz)) rect(x0, x1, z0, z1, 0.0f, kTint);
  // The kerbs: two bands along each street, each reaching `under` beneath its asphalt.
  const float inner = std::max(w - under, 0.0f);
  for (float x : xs) {
    rect(x - reach, x - inner, -hz, hz, 0.01f, kerb);
    rect(x + inner, x + reach, -hz, hz, 0.01f, kerb);
  }
  for (float z : zs) {
    rect(-hx, hx, z - reach, z - inner, 0.01f, kerb);
    rect(-hx, hx, z + inner, z + reach, 0.01f, kerb);
  }
  for (float x : xs) rect(x - w, x + w, -hz, hz, 0.02f, asphalt);
  for (float z : zs) rect(-hx, hx, z - w, z + w, 0.02f, asphalt);
  // Centre dashes, left out where streets cross.
  const float dash = 2.0f, gap = 2.5f, lw = 0.12f;
  auto nearCrossing = [&](float v, float offset) {
    const float r = std::fmod(std::fabs(v - offset) + s * 0.5f, s) - s * 0.5f;
    return std::fabs(r) < w + 0.8f;
  };
  for (float x : xs)
    for (float z = -hz; z + dash <= hz; z += dash + gap)
      if (!nearCrossing(z, style.offset.y) && !nearCrossing(z + dash, style.offset.y))
        rect(x - lw, x + lw, z, z + dash, 0.03f, paint);
  for (float z : zs)
    for (float x = -hx; x + dash <= hx; x += dash + gap)
      if (!nearCrossing(x, style.offset.x) && !nearCrossing(x + dash, style.offset.x))
        rect(x, x + dash, z - lw, z + lw, 0.03f, paint);
  // Drawn highest layer first (the renderer keeps the first of equal depths): where a layer
  // reaches under the one above, it fails the depth test and costs no shading there.
  for (std::size_t lo = 0, hi = m.indices.size(); lo + 3 < hi; lo += 3, hi -= 3)
    std::swap_ranges(m.indices.begin() + static_cast<std::ptrdiff_t>(lo),
                     m.indices.begin() + static_cast<std::ptrdiff_t>(lo + 3),
                     m.indices.begin() + static_cast<std::ptrdiff_t>(hi - 3));
  ComputeBounds(m);
  return m;
}

const Bounds& MeshBounds(MeshKind kind) {
  static const std::array<Bounds, kMeshKindCount> bounds = [] {
    std::array<Bounds, kMeshKindCount> b{};
    for (int i = 0; i < kMeshKindCount; ++i)
      b[static_cast<std::size_t>(i)] = BuildMesh(static_cast<MeshKind>(i)).bounds;
    return b;
  }();
  const int i = std::clamp(static_cast<int>(kind), 0, kMeshKindCount - 1);
  return bounds[static_cast<std::size_t>(i)];
}

}  // namespace engine
