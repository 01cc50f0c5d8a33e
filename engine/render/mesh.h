// The meshes the renderer knows, built on the CPU: boxes (buildings), the ground with its
// streets, the character figure, the crown and the ground marker. Each built-in mesh is made
// once and shared by every renderer of its kind, which is what lets a crowd draw in one call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/render/bounds.h"

namespace engine {

enum class MeshKind : std::uint8_t { Box, Ground, Figure, Crown, Marker, Count };
inline constexpr int kMeshKindCount = static_cast<int>(MeshKind::Count);

/// How a vertex takes its colour (the a channel of MeshVertex::color).
enum class VertexPaint : int {
  Tinted = 0,  // material colour times rgb
  Fixed = 1,   // rgb as is (skin, shoes, asphalt)
  Facade = 2,  // tinted, with lit windows on walls
  Shadow = 3,  // a see-through dark patch on the ground
};

struct MeshVertex {
  float position[3];
  float normal[3];
  float color[4];  // rgb, paint mode in a
  float bone;      // figure bone, -1 for none
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  Bounds bounds;  // in mesh space
};

/// Streets drawn on a ground plane: a grid of roads every `blockSpacing` metres.
struct GroundStyle {
  float blockSpacing = 0.0f;  // 0: a plain plane
  float streetWidth = 8.0f;
  Vector2 offset;  // where one pair of streets crosses, in the plane
  Color asphalt{0.25f, 0.26f, 0.29f};
  Color kerb{0.78f, 0.76f, 0.72f};
  Color lanePaint{0.95f, 0.93f, 0.80f};
};

/// A built-in mesh at unit size: the box is a unit cube about the origin; the figure stands
/// 1.8 m tall on y = 0; the crown is 0.7 m across; the marker is a ring of radius 1.
MeshData BuildMesh(MeshKind kind);
/// A ground plane of size.x by size.z about the origin, with streets.
MeshData BuildGroundMesh(Vector3 size, const GroundStyle& style);
/// The bounds of a built-in mesh (computed once).
const Bounds& MeshBounds(MeshKind kind);

}  // namespace engine
