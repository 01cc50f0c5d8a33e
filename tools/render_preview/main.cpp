// Opens a window, builds a small city with coloured crowds, badges and a ranking board, draws a
// few frames and writes a screenshot: a look at the renderer and the UI without the game.
//
//   DISPLAY=:99 throng_render_preview [out.png] [frames]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/render/animation_manager.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_module.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/visibility_module.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_module.h"
#include "engine/ui/ui_event_system.h"

using namespace engine;

namespace {

// Shared by each Rand01 call and set to a fixed value, so each run draws the same numbers and
// builds the same city. One more or one fewer draw in the setup shifts every later building
// height, colour and walker.
std::uint32_t g_seed = 7;
// Steps the seed modulo 2^32 by unsigned wrap, then drops the low 8 bits. The 24 bits left fit a
// float exactly, so the result is at least 0 and stays below 1. From seed 7 the first step gives
// 1025555898, shifted to 4006077, and the result is about 0.239.
float Rand01() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return static_cast<float>(g_seed >> 8) / 16777216.0f;
}

MaterialRef Look(const char* name, Color c) { return std::make_shared<Material>(name, c); }

// The animation sits on the root object and the skinned mesh on a child. After the clip starts, a
// random step of up to 2 moves it on, so that a crowd does not walk in unison; this takes one draw
// from Rand01.
Object& Figure(Vector3 at, float yaw, const MaterialRef& look, int clip) {
  Object& o = CreateObject("Person");
  o.transform().SetPosition(at);
  o.transform().SetEulerAngles({0, yaw, 0});
  Object& body = CreateObject("Body", &o.transform());
  body.AddComponent<SkinnedMeshRenderer>().SetSharedMaterial(look);
  auto& anim = o.AddComponent<AnimationInstance>();
  anim.PlayAnimation(clip);
  anim.Step(Rand01() * 2.0f);
  return o;
}

// Gives the same point as both anchors, which pins the rectangle to one spot of its parent instead
// of stretching it between two.
RectTransform& Rect(Object& o, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(anchor, anchor);
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

// The dark outline is the same for every label, so white and group-coloured letters both stand out
// against the city behind them.
Text& Label(Transform& parent, const char* name, std::string s, int size, Color c, TextAnchor a, Vector2 anchor,
            Vector2 pivot, Vector2 pos, Vector2 box) {
  Object& o = CreateObject(name, &parent);
  Rect(o, anchor, pivot, pos, box);
  auto& t = o.AddComponent<Text>();
  t.text = std::move(s);
  t.fontSize = size;
  t.color = c;
  t.alignment = a;
  t.outlineColor = {0.05f, 0.05f, 0.1f, 0.85f};
  return t;
}

// The member count leaves out the leader, so the numbers shown on screen add one.
struct Group {
  const char* name;
  Color color;
  Vector3 leader;
  int members;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "render_preview.png";
  // atoi gives 0 for text that is not a number, and max turns that or a negative count into one
  // frame.
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  Engine engine;
  Window window;
  if (!window.Open({.width = 720, .height = 1280, .title = "Throng preview", .visible = true, .vsync = false}))
    return 1;
  // The modules are declared after the window, so they are destroyed before it; two of them are
  // given its address.
  InputModule input;
  UIEventSystem events;
  VisibilityModule visibility;
  RenderModule render(&window);
  UIDrawModule ui(&window);
  engine.AddModule(input);
  engine.AddModule(events);
  engine.AddModule(visibility);
  engine.AddModule(render);
  engine.AddModule(ui);
  // Loaded before the first Figure call, which starts a clip at once.
  AnimationManager::Instance().LoadNow(Application::streamingAssetsPath() + "/AssetBundle/animationtexture");
  AnimationInstancingManager::UseInstancing(true);

  Object& sun = CreateObject("Sun");
  sun.transform().SetEulerAngles({52, -35, 0});
  sun.AddComponent<Light>();

  const Vector3 player{0, 0, 0};
  Object& camObj = CreateObject("Main Camera");
  camObj.tag = "MainCamera";
  Camera& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = 60;
  cam.farClipPlane = 400;
  cam.backgroundColor = {0.55f, 0.75f, 0.92f, 1};
  // The camera stands 19 up and 28.5 behind the player and aims 6 ahead of him, which tilts the
  // view down by about 29 degrees.
  const float d = 19;
  camObj.transform().SetPosition(player + Vector3{0, d, -1.5f * d});
  camObj.transform().LookAt(player + Vector3{0, 0, 6});

  // The city: a grid of 8 m streets around 18 m blocks.
  const float pitch = 26, street = 8;
  Object& groundObj = CreateObject("Ground");
  auto& ground = groundObj.AddComponent<MeshRenderer>();
  ground.mesh = MeshKind::Ground;
  ground.size = {260, 1, 260};
  // Takes the same pitch and street width as the building loops below; changing them separately
  // would put houses on the streets.
  ground.ground = {pitch, street, {0, 0}};
  ground.SetSharedMaterial(Look("Pavement", {0.80f, 0.78f, 0.72f}));
  const Color walls[] = {{0.96f, 0.86f, 0.70f}, {0.85f, 0.90f, 0.95f}, {0.95f, 0.75f, 0.70f},
                         {0.80f, 0.88f, 0.78f}, {0.92f, 0.92f, 0.88f}, {0.88f, 0.80f, 0.92f}};
  std::vector<MaterialRef> wallLooks;
  for (const Color& c : walls) wallLooks.push_back(Look("Wall", c));
  for (int bx = -4; bx < 4; ++bx)
    for (int bz = -3; bz < 6; ++bz) {
      const float cx = (bx + 0.5f) * pitch, cz = (bz + 0.5f) * pitch;
      // Half of the 18 m block less 1 m is 8, so the four houses stand 4 m either side of the
      // block's centre. At 7.4 m wide they leave 0.6 m between them and end 1.3 m short of the
      // street.
      const float half = (pitch - street) * 0.5f - 1.0f;
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          const float h = 6 + Rand01() * 22;
          Object& b = CreateObject("Building");
          b.tag = "buildings";
          b.transform().SetPosition({cx + (i - 0.5f) * half, h * 0.5f, cz + (j - 0.5f) * half});
          auto& r = b.AddComponent<MeshRenderer>();
          r.size = {half - 0.6f, h, half - 0.6f};
          // Rand01 stays below 1, so six looks give an index of 0 to 5; the remainder guards
          // against the product rounding up to the size.
          r.SetSharedMaterial(wallLooks[static_cast<std::size_t>(Rand01() * wallLooks.size()) % wallLooks.size()]);
          // The building between the camera and the leader is faded, as the see-through does.
          if (bx == 0 && bz == -1 && i == 0 && j == 1) r.material()->color = {1, 1, 1, 0.1f};
        }
    }

  const Group groups[] = {
      {"You", {0.15f, 0.45f, 1.0f}, player, 34},
      {"Ruby", {0.95f, 0.2f, 0.25f}, {9, 0, 26}, 22},
      {"Lime", {0.35f, 0.85f, 0.25f}, {-11, 0, 26.5f}, 15},
      {"Sunny", {1.0f, 0.82f, 0.1f}, {1, 0, 50}, 9},
      {"Violet", {0.65f, 0.3f, 0.95f}, {-1.5f, 0, 14}, 12},
      {"Tiger", {1.0f, 0.55f, 0.1f}, {40, 0, 60}, 5},
  };
  MaterialRef neutral = Look("Neutral", {0.82f, 0.82f, 0.82f});
  for (const Group& g : groups) {
    MaterialRef look = Look(g.name, g.color);
    Object& leader = Figure(g.leader, 0, look, 2);
    (void)leader;
    for (int k = 0; k < g.members; ++k) {
      // The square root spreads people evenly over the area instead of crowding them at the
      // centre. For 34 members the radius runs from 1.2 to about 4.9.
      const float a = Rand01() * 6.283f, r = 1.2f + std::sqrt(Rand01()) * (1.0f + g.members * 0.08f);
      // The offset in z is at most -1.5 + 0.2r, about -0.5 for the largest group, so every member
      // stays behind the leader.
      Figure(g.leader + Vector3{std::cos(a) * r, 0, -1.5f + std::sin(a) * r * 0.8f - r * 0.6f}, (Rand01() - 0.5f) * 30,
             look, 2);
    }
  }
  for (int k = 0; k < 60; ++k) {
    // Neutral people walk the streets.
    const bool alongX = Rand01() < 0.5f;
    // Streets are centred on multiples of the pitch, here from -52 to 78. The later sideways shift
    // of up to 2.5 keeps walkers inside the 4 m half-width.
    const float line = (std::floor(Rand01() * 6) - 2) * pitch;
    const float pos = (Rand01() - 0.3f) * 120;
    const Vector3 at =
        alongX ? Vector3{pos, 0, line + (Rand01() - 0.5f) * 5} : Vector3{line + (Rand01() - 0.5f) * 5, 0, pos};
    Figure(at, alongX ? 90.0f : 0.0f, neutral, 1);
  }
  Object& crown = CreateObject("Crown");
  crown.transform().SetPosition(player + Vector3{0, 2.0f, 0});
  auto& crownR = crown.AddComponent<MeshRenderer>();
  crownR.mesh = MeshKind::Crown;
  crownR.size = {1.7f, 1.7f, 1.7f};
  crownR.SetSharedMaterial(Look("Gold", {1.0f, 0.78f, 0.15f}));
  Object& ring = CreateObject("Marker");
  // Raised slightly so that the ring and the ground do not compete for the same depth.
  ring.transform().SetPosition(player + Vector3{0, 0.05f, 0});
  auto& ringR = ring.AddComponent<MeshRenderer>();
  ringR.mesh = MeshKind::Marker;
  ringR.size = {1.6f, 1, 1.6f};
  ringR.SetSharedMaterial(Look("Ring", {1, 1, 1}));

  // A joining burst in the player's colour beside the leader.
  render.AddParticleSource([&](std::vector<ParticleQuad>& out) {
    // Placed from the index alone, so the burst looks the same in every frame. Radii repeat after
    // 5 and heights after 7, so no two of the 24 quads share both.
    for (int i = 0; i < 24; ++i) {
      const float a = i * 0.7f, r = 0.3f + (i % 5) * 0.25f;
      out.push_back({Vector3{2.8f + std::cos(a) * r, 1.0f + (i % 7) * 0.2f, -1.5f + std::sin(a) * r},
                     0.35f,
                     {0.3f, 0.6f, 1.0f, 0.9f}});
    }
  });

  // The in-game display.
  Object& canvasObj = CreateObject("Canvas");
  canvasObj.AddComponent<Canvas>();
  canvasObj.AddComponent<RectTransform>();
  Transform& canvas = canvasObj.transform();
  Object& bar = CreateObject("Top bar", &canvas);
  auto& barRt = Rect(bar, {0.5f, 1}, {0.5f, 1}, {0, -16}, {688, 150});
  (void)barRt;
  auto& barImg = bar.AddComponent<Image>();
  barImg.color = {0.06f, 0.08f, 0.16f, 0.55f};
  barImg.cornerRadius = 22;
  Label(bar.transform(), "Time", "0:42", 64, {1, 1, 1}, TextAnchor::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6},
        {220, 90});
  Label(bar.transform(), "Kills", "Kills 3", 30, {1, 0.9f, 0.5f}, TextAnchor::MiddleRight, {1, 0.5f}, {1, 0.5f},
        {-24, 0}, {200, 50});
  // Typed by hand to match the first three groups, leader included: 34 members make 35. Change
  // them together with the groups' order or sizes.
  const char* lines[] = {"You  35", "Ruby  23", "Lime  16"};
  // Rows start 14, 54 and 94 below the bar's top; the last ends at 134, inside its height of 150.
  for (int i = 0; i < 3; ++i)
    Label(bar.transform(), "Rank", lines[i], 28, groups[i].color, TextAnchor::MiddleLeft, {0, 1}, {0, 1},
          {24, -14.0f - i * 40.0f}, {260, 40});
  // Badges over the leaders: count and name in the group colour.
  for (const Group& g : groups) {
    const Vector3 s = cam.WorldToScreenPoint(g.leader + Vector3{0, 4, 0});
    // A point behind the camera can still project inside the window, so depth is tested too. The
    // limits repeat the size given to Open.
    if (s.z <= 0 || s.x < 0 || s.x > 720 || s.y < 0 || s.y > 1280) {
      // An edge pointer for a leader out of sight.
      Object& arrow = CreateObject("Pointer", &canvas);
      Rect(arrow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {34, 54});
      auto& img = arrow.AddComponent<Image>();
      img.color = g.color;
      // Place and angle are constants, not worked out from the leader, so they suit a single group
      // out of sight.
      arrow.transform().SetPosition({690, 1000, 0});
      arrow.transform().SetLocalEulerAngles({0, 0, -40});
      Label(canvas, "Far", std::to_string(g.members + 1), 30, g.color, TextAnchor::MiddleRight, {0.5f, 0.5f}, {1, 0.5f},
            {300, 370}, {120, 40});
      continue;
    }
    Object& badge = CreateObject("Badge", &canvas);
    Rect(badge, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {160, 80});
    // Comes after Rect, which first puts the badge at the canvas centre. The pivot is at the
    // bottom middle, so the badge stands on the projected point.
    badge.transform().SetPosition({s.x, s.y, 0});
    Label(badge.transform(), "Count", std::to_string(g.members + 1), 34, {1, 1, 1}, TextAnchor::LowerCenter, {0.5f, 0},
          {0.5f, 0}, {0, 34}, {160, 44});
    Label(badge.transform(), "Name", g.name, 26, g.color, TextAnchor::LowerCenter, {0.5f, 0}, {0.5f, 0}, {0, 4},
          {200, 34});
  }
  Label(canvas, "Hint", "Drag anywhere to steer", 30, {1, 1, 1, 0.9f}, TextAnchor::MiddleCenter, {0.5f, 0}, {0.5f, 0},
        {0, 60}, {600, 50});

  for (int f = 0; f < frames && window.PollEvents(); ++f) {
    // A fixed step makes the animation time depend on the frame count and not on the machine's
    // speed.
    engine.Frame(1.0f / 30.0f);
    // Saved before Present, while the frame just drawn is still the current one.
    if (f + 1 == frames) window.SaveScreenshot(out);
    window.Present();
  }
  std::printf("scene draw calls %d, UI draw calls %d, instances %d -> %s\n", render.drawCalls(), ui.drawCalls(),
              render.drawList().instanceCount(), out.c_str());
  return 0;
}
