// The CPU side of one drawn frame, for a match-sized city and crowds of 500 and 5,000 people:
//   Pack    - BuildDrawList: frustum culling, one instance per visible renderer, packed by
//             mesh and pass, the faded buildings sorted back to front, figure poses read
//             from their animation players;
//   Visible - the visibility pass that sends OnBecameVisible / OnBecameInvisible;
//   UI      - the layout of the in-game display (ten badges, a ranking board, a drag pad),
//             the hit test of one finger, and painting it into ImGui's draw lists;
//   Frame   - all three, as one frame does them.
// Targets: 0.3 ms a frame for 500 people, 2 ms for 5,000. Run with --benchmark_repetitions and
// read the medians.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/animation_manager.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/platform/screen.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/visibility_module.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_module.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_painter.h"

using namespace engine;

namespace {

/// A 5x5-block city (100 buildings, two of them faded), a follow camera over its centre and
/// `people` figures spread over it in ten groups, a tenth of them running in view.
struct City {
  explicit City(int people) {
    Log::SetStderr(false);
    Screen::SetResolution(720, 1280);
    AnimationManager::Instance().LoadNow(Application::streamingAssetsPath() + "/AssetBundle/animationtexture");
    Object& cam = engine.CreateObject("Camera");
    cam.tag = "MainCamera";
    camera = &cam.AddComponent<Camera>();
    cam.transform().SetPosition({0, 25, -37.5f});
    cam.transform().LookAt({0, 0, 0});
    Object& g = engine.CreateObject("Ground");
    auto& ground = g.AddComponent<MeshRenderer>();
    ground.mesh = MeshKind::Ground;
    ground.size = {130, 1, 130};
    ground.ground.blockSpacing = 26;
    std::uint32_t seed = 1;
    auto rnd = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    auto wall = std::make_shared<Material>("Wall");
    for (int i = 0; i < 100; ++i) {
      Object& b = engine.CreateObject("Building");
      const float h = 6 + rnd() * 24;
      b.transform().SetPosition({(i % 10) * 13.0f - 58, h / 2, (i / 10) * 13.0f - 58});
      auto& r = b.AddComponent<MeshRenderer>();
      r.size = {8, h, 8};
      r.SetSharedMaterial(wall);
      if (i == 44 || i == 45) r.material()->color = {1, 1, 1, 0.1f};
    }
    std::vector<MaterialRef> looks;
    for (int i = 0; i < 10; ++i)
      looks.push_back(std::make_shared<Material>("Look", Color{i * 0.1f, 0.5f, 1 - i * 0.1f}));
    for (int i = 0; i < people; ++i) {
      Object& p = engine.CreateObject("Person");
      p.transform().SetPosition({(rnd() - 0.5f) * 120, 0, (rnd() - 0.5f) * 120});
      Object& body = engine.CreateObject("Body", &p.transform());
      body.AddComponent<SkinnedMeshRenderer>().SetSharedMaterial(looks[static_cast<std::size_t>(i % 10)]);
      auto& anim = p.AddComponent<AnimationInstance>();
      anim.PlayAnimation(2);
      anim.Step(rnd());
    }
    // The in-game display.
    Object& c = engine.CreateObject("Canvas");
    c.AddComponent<Canvas>();
    c.AddComponent<RectTransform>();
    Object& pad = engine.CreateObject("Pad", &c.transform());
    pad.AddComponent<RectTransform>().Stretch();
    pad.AddComponent<Image>().color = Color::clear();
    pad.AddComponent<EventTrigger>();
    for (int i = 0; i < 10; ++i) {
      Object& badge = engine.CreateObject("Badge", &c.transform());
      badge.AddComponent<RectTransform>().sizeDelta = {160, 80};
      badge.transform().SetPosition({rnd() * 720, rnd() * 1280, 0});
      for (const char* part : {"Count", "Name"}) {
        Object& t = engine.CreateObject(part, &badge.transform());
        t.AddComponent<RectTransform>().sizeDelta = {160, 40};
        t.AddComponent<Text>().text = "12";
      }
      Object& arrow = engine.CreateObject("Arrow", &badge.transform());
      arrow.AddComponent<RectTransform>().sizeDelta = {30, 50};
      arrow.AddComponent<Image>();
    }
    for (int i = 0; i < 6; ++i) {
      Object& line = engine.CreateObject("Line", &c.transform());
      line.AddComponent<RectTransform>().sizeDelta = {300, 40};
      line.AddComponent<Text>().text = "Ruby  23";
    }
  }

  ~City() { ImGui::DestroyContext(imgui); }

  Engine engine;
  Camera* camera = nullptr;
  ImGuiContext* imgui = ImGui::CreateContext();
  ImFont* font = [] {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(720, 1280);
    ImFont* f = io.Fonts->AddFontFromFileTTF(UIDrawModule::kFontPath, 64.0f);
    if (!f) f = io.Fonts->AddFontDefault();
    unsigned char* px;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);  // built on the CPU; no GPU needed to paint
    return f;
  }();
  VisibilityModule visibility;
  DrawList list;
};

void Pack(City& c) { BuildDrawList(Renderer::All(), *c.camera, true, c.list); }
void Visible(City& c) { c.visibility.OnVisibility(); }
void UI(City& c) {
  UILayout::Update();
  benchmark::DoNotOptimize(UILayout::Raycast({300, 500}));
  ImGui::GetIO().DeltaTime = 1.0f / 30.0f;
  ImGui::NewFrame();
  UIPainter::Paint(ImGui::GetBackgroundDrawList(), c.font, [](Texture&) { return ImTextureID{}; });
  ImGui::Render();
  benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
}

void BM_Pack(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  for (auto _ : state) Pack(city);
  state.counters["instances"] = city.list.instanceCount();
  state.counters["draw_calls"] = city.list.drawCalls();
}
void BM_Visible(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  for (auto _ : state) Visible(city);
}
void BM_UI(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  for (auto _ : state) UI(city);
}
void BM_Frame(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Visible(city);
    Pack(city);
    UI(city);
  }
  state.counters["instances"] = city.list.instanceCount();
  state.counters["draw_calls"] = city.list.drawCalls();
}

}  // namespace

BENCHMARK(BM_Pack)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Visible)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UI)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
