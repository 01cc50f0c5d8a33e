/*
 * Sorts the visible renderers into batches of instances and puts those batches in drawing order.
 * BuildDrawList clears the list, adds one instance per renderer in view, then calls Finish, which
 * sorts and collects pointers to the batches in use. Those pointers are taken last, once no more
 * batches or instances will be added. Batches and sorting buffers are kept between builds so that
 * their memory can be reused. Particles are gathered separately by CollectParticles.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cstring>

#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

// Hashes the bit pattern, so 0.0 and -0.0 count as different values; the order of the calls
// matters too.
std::uint64_t Mix(std::uint64_t h, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// Grounds of equal size and style get the same number. Height and colour alpha are left out, so a
// change in those alone keeps the variant; anything new that shapes the mesh must be mixed in
// here.
std::uint64_t GroundVariant(Vector3 size, const GroundStyle& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (float v : {size.x, size.z, s.blockSpacing, s.streetWidth, s.offset.x, s.offset.y}) h = Mix(h, v);
  for (const Color& c : {s.asphalt, s.kerb, s.lanePaint})
    for (float v : {c.r, c.g, c.b}) h = Mix(h, v);
  return h | 1;  // never 0, which names the built-in meshes
}

void DrawList::Clear() {
  for (DrawBatch& b : builtin_) b.instances.clear();
  for (DrawBatch& b : ground_) b.instances.clear();
  groundUsed_ = 0;
  ordered_.clear();
  particles_.clear();
}

DrawBatch& DrawList::Builtin(MeshKind mesh, RenderPass pass) {
  // Two slots per mesh kind, opaque then transparent. Finish indexes the same way, so RenderPass
  // must keep the values 0 and 1.
  DrawBatch& b = builtin_[static_cast<std::size_t>(mesh) * 2 + static_cast<std::size_t>(pass)];
  b.mesh = mesh;
  b.pass = pass;
  return b;
}

// Takes another batch on each call, even for a variant already present. The batch keeps a pointer
// to the renderer, which must outlive its use.
DrawBatch& DrawList::Ground(const Renderer& r, std::uint64_t variant) {
  if (groundUsed_ == ground_.size()) ground_.emplace_back();
  DrawBatch& b = ground_[groundUsed_++];
  b.mesh = MeshKind::Ground;
  b.pass = RenderPass::Opaque;
  b.variant = variant;
  b.source = &r;
  return b;
}

// A batch of 50 instances counts as 1 when instanced and as 50 when not; all particles together
// add 1.
int DrawList::drawCalls() const {
  int n = 0;
  for (const DrawBatch* b : ordered_) n += b->instanced ? 1 : static_cast<int>(b->instances.size());
  return n + (particles_.empty() ? 0 : 1);
}

int DrawList::instanceCount() const {
  int n = 0;
  for (const DrawBatch* b : ordered_) n += static_cast<int>(b->instances.size());
  return n;
}

// Depth is that of the model matrix's translation, not of the nearest surface. The sort is
// ascending, so far-first negates: depths 5 and 20 become -5 and -20, and 20 comes first.
void DrawList::SortByDepth(DrawBatch& b, const Matrix4x4& view, bool nearFirst) {
  sortKeys_.clear();
  for (std::uint32_t i = 0; i < b.instances.size(); ++i) {
    const float* m = b.instances[i].model;
    const float z = view.MultiplyPoint3x4({m[12], m[13], m[14]}).z;
    sortKeys_.push_back({nearFirst ? z : -z, i});
  }
  // Equal depths keep the renderers' order (the pairs compare by index next), frame after frame.
  std::sort(sortKeys_.begin(), sortKeys_.end());
  sortScratch_.clear();
  for (const auto& key : sortKeys_) sortScratch_.push_back(b.instances[key.second]);
  b.instances.swap(sortScratch_);
}

// Runs once per Clear: a second run would list the batches twice.
void DrawList::Finish(const Camera& camera) {
  const Matrix4x4 view = camera.worldToCameraMatrix();
  // Opaque buildings first and nearest first: what they hide, the buildings behind them and
  // the ground, then fails the depth test and is never shaded.
  DrawBatch& boxes = builtin_[static_cast<std::size_t>(MeshKind::Box) * 2];
  if (!boxes.instances.empty()) {
    SortByDepth(boxes, view, true);
    ordered_.push_back(&boxes);
  }
  // The ground before the people: their shadows blend over it.
  for (std::size_t i = 0; i < groundUsed_; ++i) ordered_.push_back(&ground_[i]);
  for (int k = 0; k < kMeshKindCount; ++k) {
    DrawBatch& b = builtin_[static_cast<std::size_t>(k) * 2];
    if (!b.instances.empty() && &b != &boxes) ordered_.push_back(&b);
  }
  // Back to front by distance along the view axis, so blending composes correctly.
  for (int k = 0; k < kMeshKindCount; ++k) {
    DrawBatch& b = builtin_[static_cast<std::size_t>(k) * 2 + 1];
    if (b.instances.empty()) continue;
    SortByDepth(b, view, false);
    ordered_.push_back(&b);
  }
}

void BuildDrawList(std::span<Renderer* const> renderers, const Camera& camera, bool instancing, DrawList& out) {
  out.Clear();
  for (int k = 0; k < kMeshKindCount; ++k) {
    out.Builtin(static_cast<MeshKind>(k), RenderPass::Opaque).instanced = true;
    out.Builtin(static_cast<MeshKind>(k), RenderPass::Transparent).instanced = true;
  }
  out.Builtin(MeshKind::Figure, RenderPass::Opaque).instanced = instancing;
  out.Builtin(MeshKind::Figure, RenderPass::Transparent).instanced = instancing;

  const Frustum frustum = camera.frustum();
  for (Renderer* r : renderers) {
    if (!r->isActiveAndEnabled()) continue;
    const MeshKind kind = r->meshKind();
    if (!r->InView(frustum)) continue;
    const Matrix4x4& m = r->localToWorldMatrix();
    const Material* mat = r->drawnMaterial();
    const Color c = mat ? mat->color : Color::white();
    const RenderPass pass = c.a < 1.0f ? RenderPass::Transparent : RenderPass::Opaque;
    DrawBatch* batch;
    if (kind == MeshKind::Ground) {
      // The cast is unchecked: whatever reports Ground must be a MeshRenderer. Ground goes to the
      // opaque pass whatever its alpha.
      const auto& g = static_cast<const MeshRenderer&>(*r);
      batch = &out.Ground(*r, GroundVariant(g.size, g.ground));
    } else {
      batch = &out.Builtin(kind, pass);
    }
    InstanceData& d = batch->instances.emplace_back();
    if (kind == MeshKind::Ground) {
      // The ground mesh is built at its full size: only the object's own transform applies.
      const Transform& t = r->transform();
      const Matrix4x4 obj = Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale()) *
                            Matrix4x4::TRS(r->center, Quaternion::identity(), {1, 1, 1});
      std::memcpy(d.model, obj.m, sizeof d.model);
    } else {
      std::memcpy(d.model, m.m, sizeof d.model);
    }
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
    // -1 is what RowAt returns when there is no row; only figures replace it.
    d.anim[0] = d.anim[1] = -1;
    d.anim[2] = d.anim[3] = 0;
    if (kind == MeshKind::Figure) {
      const SkinnedMeshRenderer::Pose p = static_cast<const SkinnedMeshRenderer&>(*r).CurrentPose();
      d.anim[0] = static_cast<float>(p.rowA);
      d.anim[1] = static_cast<float>(p.rowB);
      d.anim[2] = p.blend;
    }
  }
  out.Finish(camera);
}

// Appends without clearing `out`. Opacity falls linearly with age: at 1.5 of 2 seconds alpha is
// multiplied by 0.25. Past the lifetime it is held at 0, and a lifetime of 0 or less means no
// fading.
void CollectParticles(Engine& engine, std::vector<ParticleQuad>& out) {
  for (Component* c : engine.ComponentsOfExactType<ParticleSystem>()) {
    if (!c->isActiveAndEnabled()) continue;
    for (const Particle& p : static_cast<ParticleSystem*>(c)->particles()) {
      const float life = p.lifetime > 0 ? 1.0f - p.age / p.lifetime : 1.0f;
      Color col = p.color;
      col.a *= life < 0 ? 0 : life;
      out.push_back({p.position, p.size, col});
    }
  }
}

}  // namespace engine
