// What one frame draws, packed for instancing: every visible renderer becomes one instance
// (a matrix, a colour and an animation pose) in the batch of its mesh and pass. Opaque
// batches are drawn first: the buildings nearest first (so that what they hide is never
// shaded), then the grounds, then the rest; transparent ones (material alpha < 1) after them,
// each sorted back to front. Built on the CPU without a GPU, so tests and benchmarks run it headless; a steady
// frame reuses the buffers of the last one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/matrix4x4.h"
#include "engine/render/mesh.h"

namespace engine {

class Camera;
class Renderer;

enum class RenderPass : std::uint8_t { Opaque, Transparent };

struct InstanceData {
  float model[16];  // column-major
  float color[4];
  float anim[4];  // pose rows A and B (-1: rest pose), blend, unused
};

struct DrawBatch {
  MeshKind mesh = MeshKind::Box;
  RenderPass pass = RenderPass::Opaque;
  /// For a ground mesh: which one (ground meshes are built per renderer); 0 otherwise.
  std::uint64_t variant = 0;
  const Renderer* source = nullptr;  // the ground renderer whose mesh this is
  /// One draw call for all instances; false draws each instance on its own.
  bool instanced = true;
  std::vector<InstanceData> instances;
};

/// A camera-facing coloured square, for particle bursts.
struct ParticleQuad {
  Vector3 position;
  float size = 0.2f;
  Color color;
};

class DrawList {
 public:
  /// Empties every batch, keeping their memory.
  void Clear();
  /// The batches with instances, in drawing order.
  std::span<DrawBatch* const> batches() const { return ordered_; }
  std::vector<ParticleQuad>& particles() { return particles_; }
  const std::vector<ParticleQuad>& particles() const { return particles_; }
  /// Draw calls the batches need (particles count as one call when there are any).
  int drawCalls() const;
  int instanceCount() const;

 private:
  friend void BuildDrawList(std::span<Renderer* const>, const Camera&, bool, DrawList&);
  DrawBatch& Builtin(MeshKind mesh, RenderPass pass);
  DrawBatch& Ground(const Renderer& r, std::uint64_t variant);
  void Finish(const Camera& camera);
  /// Orders a batch's instances by their origin's depth in view, nearest or farthest first.
  void SortByDepth(DrawBatch& b, const Matrix4x4& view, bool nearFirst);

  std::array<DrawBatch, kMeshKindCount * 2> builtin_{};
  std::vector<DrawBatch> ground_;
  std::size_t groundUsed_ = 0;
  std::vector<DrawBatch*> ordered_;
  std::vector<ParticleQuad> particles_;
  std::vector<std::pair<float, std::uint32_t>> sortKeys_;
  std::vector<InstanceData> sortScratch_;
};

/// Packs the renderers the camera can see. With `instancing` off every figure is drawn by a
/// call of its own (other meshes stay batched).
void BuildDrawList(std::span<Renderer* const> renderers, const Camera& camera, bool instancing, DrawList& out);

/// Adds a quad for every live particle of every active particle system of `engine` (engine/anim),
/// fading each out over its lifetime.
void CollectParticles(class Engine& engine, std::vector<ParticleQuad>& out);

/// A stable key for a ground mesh of this size and street style.
std::uint64_t GroundVariant(Vector3 size, const GroundStyle& style);

}  // namespace engine
