/*
 * Finds the animation player that drives a figure and turns its state into bundle rows to blend.
 * CurrentPose asks animation() for the player, which is cached after one walk up the parents.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/anim/animation_instance.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/animation_manager.h"

namespace engine {

AnimationInstance* SkinnedMeshRenderer::animation() const {
  if (AnimationInstance* a = animation_.Get()) return a;
  if (lookedUp_) return nullptr;
  // Looked up once: templates add the player together with the figure.
  lookedUp_ = true;
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* a = t->gameObject().GetComponent<AnimationInstance>()) {
      animation_ = a;
      return a;
    }
  return nullptr;
}

SkinnedMeshRenderer::Pose SkinnedMeshRenderer::CurrentPose() const {
  Pose p;
  const AnimationManager& mgr = AnimationManager::Instance();
  const AnimationInstance* a = animation();
  if (!a || !mgr.isLoaded() || a->currentAnimation() < 0) return p;
  const AnimationBundle& b = mgr.bundle();
  p.rowA = b.RowAt(a->currentAnimation(), a->currentTime());
  p.rowB = p.rowA;
  if (a->nextAnimation() >= 0) {
    const int next = b.RowAt(a->nextAnimation(), a->nextTime());
    if (next >= 0) {
      p.rowB = next;
      p.blend = a->crossFadeProgress();
    }
  }
  // With no row to fade from, the target is shown unblended: rows -1 and 40 at 0.3 become 40, 40,
  // 0.
  if (p.rowA < 0) p = {p.rowB, p.rowB, 0};
  return p;
}

}  // namespace engine
