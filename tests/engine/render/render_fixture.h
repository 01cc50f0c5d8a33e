// A tiny scene for render tests: a headless engine with the visibility pass, a main camera
// above and behind the origin looking down at it, and helpers to add renderers.
#pragma once

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/platform/screen.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/visibility_module.h"
#include "support/test_world.h"

class RenderScene : public TestWorld {
 protected:
  RenderScene() {
    engine::Screen::SetResolution(720, 1280);
    engine.AddModule(visibility);
    engine::Object& cam = engine.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    camera = &cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition({0, 20, -30});
    cam.transform().LookAt({0, 0, 0});
  }
  ~RenderScene() override { engine::Screen::SetResolution(720, 1280); }

  engine::MeshRenderer& AddBox(engine::Vector3 at, engine::MaterialRef material = nullptr) {
    engine::Object& o = engine.CreateObject("Building");
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.size = {4, 10, 4};
    r.SetSharedMaterial(material ? material : std::make_shared<engine::Material>("Wall"));
    return r;
  }
  engine::SkinnedMeshRenderer& AddFigure(engine::Vector3 at, engine::MaterialRef material) {
    engine::Object& o = engine.CreateObject("Person");
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<engine::SkinnedMeshRenderer>();
    r.SetSharedMaterial(std::move(material));
    return r;
  }

  engine::VisibilityModule visibility;
  engine::Camera* camera = nullptr;
};
