/*
 * Runs the frame's drawing: finds an open window, starts the GL renderer on first use, packs the
 * main camera's view and the particles into one list, then draws it. The list and renderer are
 * kept between frames.
 */
#include "engine/render/render_module.h"

#include <algorithm>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_scene_renderer.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/platform/window.h"

namespace engine {

RenderModule::RenderModule(Window* window) : window_(window) {}
// Defined here because unique_ptr needs the complete GlSceneRenderer to delete it.
RenderModule::~RenderModule() = default;

Window* RenderModule::target() const {
  Window* w = window_ ? window_ : Window::Current();
  return w && w->isOpen() ? w : nullptr;
}

int RenderModule::AddParticleSource(ParticleSource source) {
  particleSources_.emplace_back(nextSource_, std::move(source));
  // Ids count up from 1 and are not reused after removal.
  return nextSource_++;
}

void RenderModule::RemoveParticleSource(int id) {
  std::erase_if(particleSources_, [id](const auto& s) { return s.first == id; });
}

void RenderModule::OnRender() {
  Window* w = target();
  if (!w || glFailed_) return;
  if (!gl_) {
    gl_ = std::make_unique<GlSceneRenderer>();
    if (!gl_->Init(w->isGles())) {
      Log::Error("the scene renderer could not start: nothing will be drawn");
      // Stays set, so a failed start is logged once and not retried every frame.
      glFailed_ = true;
      gl_.reset();
      return;
    }
  }
  Camera* cam = Camera::main();
  if (cam) {
    BuildDrawList(Renderer::All(), *cam, AnimationInstancingManager::IsInstancing(), list_);
    if (Engine::HasCurrent()) CollectParticles(Engine::Current(), list_.particles());
    // A source must not add or remove sources here, as that would invalidate this loop's
    // iterators.
    for (auto& [id, source] : particleSources_) source(list_.particles());
  } else {
    // Without a camera, drops the previous frame's contents; Draw still runs and clears the
    // screen.
    list_.Clear();
  }
  drawCalls_ = gl_->Draw(list_, cam, Light::main(), facade, w->width(), w->height());
}

}  // namespace engine
