// Draws the scene into the window at the render moment of each frame: packs every visible
// renderer by mesh (DrawList), then one draw call per mesh and pass. Does nothing without a
// window, so a headless run costs no rendering at all.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/render/facade_style.h"

namespace engine {

class GlSceneRenderer;
class Window;

class RenderModule : public EngineModule {
 public:
  /// Draws into `window` when given, else into Window::Current() when there is one.
  explicit RenderModule(Window* window = nullptr);
  ~RenderModule() override;

  void OnRender() override;

  /// How walls painted as facades show their windows; the scene that builds them sets it.
  FacadeStyle facade;

  /// Draw calls of the last frame drawn (0 headless).
  int drawCalls() const { return drawCalls_; }
  /// What the last frame packed.
  const DrawList& drawList() const { return list_; }

  /// The particle systems of engine/anim are drawn every frame. Other particles can come from
  /// sources that add theirs to the list each frame. Returns an id for RemoveParticleSource.
  using ParticleSource = std::function<void(std::vector<ParticleQuad>&)>;
  int AddParticleSource(ParticleSource source);
  void RemoveParticleSource(int id);

 private:
  Window* target() const;
  Window* window_;
  std::unique_ptr<GlSceneRenderer> gl_;
  bool glFailed_ = false;
  DrawList list_;
  int drawCalls_ = 0;
  std::vector<std::pair<int, ParticleSource>> particleSources_;
  int nextSource_ = 1;
};

}  // namespace engine
