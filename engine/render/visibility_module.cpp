#include "engine/render/visibility_module.h"

#include <algorithm>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/prefetch.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
// Components an object that a renderer sits on may have before its notification allocates.
constexpr std::size_t kTargetsRoom = 64;
}  // namespace

void VisibilityModule::OnVisibility() {
  Camera* cam = Camera::main();
  const Frustum frustum = cam ? cam->frustum() : Frustum();
  changed_.clear();
  // Decide every renderer first, then notify: a handler may create or destroy renderers.
  const auto& all = Renderer::All();
  const std::size_t n = all.size();
  // Room for every renderer to change at once, grown with the renderers (as a vector grows), so
  // that a frame with more changes than any before still allocates nothing.
  if (changed_.capacity() < n) {
    const std::size_t room = std::max(n, 2 * changed_.capacity());
    changed_.reserve(room);
    pending_.reserve(room);
  }
  if (targets_.capacity() == 0) targets_.reserve(kTargetsRoom);
  // Renderers and their transforms lie wherever they were allocated. Each is asked for ahead
  // in stages: the renderer, then (through it) its transform, then the parent that a figure's
  // pose is composed from.
  // Each stage leads the next by more than one wait on memory.
  constexpr std::size_t kRenderer = 32, kTransform = 18, kParent = 8;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kRenderer < n) Prefetch(all[i + kRenderer], 4);  // to a mesh renderer's own mesh field
    if (i + kTransform < n) Prefetch(all[i + kTransform]->gameObject().transform().poseFields(), 3);
    if (i + kParent < n)
      if (const Transform* parent = all[i + kParent]->gameObject().transform().parent())
        Prefetch(parent->poseFields(), 3);
    Renderer* r = all[i];
    // Most of a moving crowd is out of view: InView rules it out without placing it.
    const bool now = cam && r->isActiveAndEnabled() && r->InView(frustum);
    if (now != r->visible_) {
      r->visible_ = now;
      changed_.push_back(r);
    }
  }
  if (changed_.empty()) return;
  // Handles, since a handler may destroy what comes later in the list; a copy of the list,
  // since a handler may run another pass.
  std::vector<Handle<Renderer>> pending;
  pending.swap(pending_);
  pending.assign(changed_.begin(), changed_.end());
  std::vector<Handle<Component>> targets;
  targets.swap(targets_);
  for (const Handle<Renderer>& h : pending) {
    Renderer* r = h.Get();
    if (!r) continue;
    const bool visible = r->visible_;
    targets.clear();
    for (const auto& c : r->gameObject().components()) targets.emplace_back(c.get());
    for (const Handle<Component>& t : targets)
      if (Component* c = t.Get()) visible ? c->OnBecameVisible() : c->OnBecameInvisible();
  }
  pending.swap(pending_);
  targets.swap(targets_);
}

}  // namespace engine
