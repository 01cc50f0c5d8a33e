/*
 * Checks what is handed to the renderer for a frame: which objects are packed, how they are
 * grouped into batches, in what order, and what each instance carries. Scene tests place boxes,
 * figures and grounds in the fixture's world, then call Build, which fills the shared list from
 * all renderers, and read the batches. The ground tests need no scene and examine the street mesh
 * directly. The last test covers particles, which are collected into quads by a separate call.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/anim/particle_system.h"
#include "engine/render/animation_manager.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/platform/application.h"
#include "tests/engine/render/render_fixture.h"

using engine::DrawList;
using engine::MeshKind;
using engine::RenderPass;

namespace {

class RenderDrawList : public RenderScene {
 protected:
  // Figures stand in rows of 20, x from -10 to 9, each row 0.5 further on: number 23 is at x = -7,
  // z = 0.5. A second call starts again from the first place and refills looks, so looks matches
  // only the latest crowd.
  void Crowd(int n) {
    const engine::Color colours[] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) looks[i] = std::make_shared<engine::Material>("Look", colours[i]);
    for (int i = 0; i < n; ++i)
      AddFigure({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20) * 0.5f}, looks[i % 4]);
  }
  // Gives the first match, or null when nothing of that kind was packed.
  const engine::DrawBatch* Batch(MeshKind kind, RenderPass pass) const {
    for (const engine::DrawBatch* b : list.batches())
      if (b->mesh == kind && b->pass == pass) return b;
    return nullptr;
  }
  void Build(bool instancing = true) { engine::BuildDrawList(engine::Renderer::All(), *camera, instancing, list); }

  engine::MaterialRef looks[4];
  DrawList list;
};

TEST_F(RenderDrawList, DrawCallsDoNotGrowWithTheCrowd) {
  AddBox({0, 0, 10});
  Crowd(10);
  Build();
  // Copied out now, because the next Build fills the same list again.
  const int small = list.drawCalls();
  EXPECT_EQ(Batch(MeshKind::Figure, RenderPass::Opaque)->instances.size(), 10u);

  Crowd(990);
  Build();
  EXPECT_EQ(list.drawCalls(), small);
  // The four looks travel as instance colours. If each material split the batch, this would be 5.
  EXPECT_EQ(small, 2);  // the buildings and the people, whatever their looks
  EXPECT_EQ(Batch(MeshKind::Figure, RenderPass::Opaque)->instances.size(), 1000u);
}

TEST_F(RenderDrawList, WithoutInstancingEveryFigureIsItsOwnCall) {
  AddBox({0, 0, 10});
  AddBox({8, 0, 10});
  Crowd(25);
  Build(false);
  // The switch affects figures only: 25 of them cost a call each, while the two boxes still share
  // one.
  EXPECT_EQ(list.drawCalls(), 25 + 1);
}

TEST_F(RenderDrawList, EachInstanceCarriesItsRenderersColourAndPlace) {
  Crowd(4);
  Build();
  const auto& inst = Batch(MeshKind::Figure, RenderPass::Opaque)->instances;
  ASSERT_EQ(inst.size(), 4u);
  // The crowd is packed in the order it was made, so instance i wears look i. The matrix is stored
  // by columns, which puts x, y and z of the position at 12, 13 and 14.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(inst[i].color[0], looks[i]->color.r);
    EXPECT_EQ(inst[i].color[2], looks[i]->color.b);
    EXPECT_FLOAT_EQ(inst[i].model[12], static_cast<float>(i) - 10);  // translation column
  }
}

TEST_F(RenderDrawList, TransparentBuildingsComeAfterOpaqueOnesBackToFront) {
  AddBox({0, 0, 0});
  // The depths are given in neither rising nor falling order, so only a real sort can pass.
  // Blending mixes with what is already drawn, so the farthest must come first.
  for (float z : {5.0f, 40.0f, 20.0f}) AddBox({3, 0, z}).material()->color = {1, 1, 1, 0.1f};
  Build();
  const auto batches = list.batches();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0]->pass, RenderPass::Opaque);
  EXPECT_EQ(batches[1]->pass, RenderPass::Transparent);
  const auto& t = batches[1]->instances;
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].model[14], 40.0f);
  EXPECT_EQ(t[1].model[14], 20.0f);
  EXPECT_EQ(t[2].model[14], 5.0f);
}

// Each of the last three boxes has one reason to be left out: out of view, renderer disabled, or
// object inactive.
TEST_F(RenderDrawList, OnlyEnabledRenderersInViewArePacked) {
  AddBox({0, 0, 0});
  AddBox({0, 0, -300});  // behind the camera
  AddBox({5, 0, 0}).SetEnabled(false);
  AddBox({-5, 0, 0}).gameObject().SetActive(false);
  Build();
  EXPECT_EQ(list.instanceCount(), 1);
}

TEST_F(RenderDrawList, GroundsAreDrawnFirstEachWithItsOwnStreets) {
  // The people are made before the ground, so the ground's first place cannot come from creation
  // order.
  Crowd(3);
  engine::Object& g = engine.CreateObject("Ground");
  auto& ground = g.AddComponent<engine::MeshRenderer>();
  ground.mesh = MeshKind::Ground;
  // A width of 200 tells the two cases apart in the last check: an instance scaled by its size
  // would carry 200 there, not 1.
  ground.size = {200, 1, 200};
  ground.ground.blockSpacing = 25;
  ground.SetSharedMaterial(std::make_shared<engine::Material>("Pavement"));
  Build();
  ASSERT_FALSE(list.batches().empty());
  EXPECT_EQ(list.batches()[0]->mesh, MeshKind::Ground);
  EXPECT_EQ(list.batches()[0]->variant, engine::GroundVariant(ground.size, ground.ground));
  // Ground streets are built at full size: the instance carries the object's transform only.
  EXPECT_EQ(list.batches()[0]->instances[0].model[0], 1.0f);
}

TEST_F(RenderDrawList, OpaqueBuildingsComeFirstNearestFirstThenTheGroundThenThePeople) {
  Crowd(3);
  for (float z : {20.0f, -10.0f, 60.0f, 0.0f}) AddBox({6, 0, z});
  engine::Object& g = engine.CreateObject("Ground");
  auto& ground = g.AddComponent<engine::MeshRenderer>();
  ground.mesh = MeshKind::Ground;
  ground.size = {200, 1, 200};
  ground.SetSharedMaterial(std::make_shared<engine::Material>("Pavement"));
  Build();
  const auto batches = list.batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0]->mesh, MeshKind::Box);
  EXPECT_EQ(batches[1]->mesh, MeshKind::Ground);
  EXPECT_EQ(batches[2]->mesh, MeshKind::Figure);
  // The camera stands at z = -30 looking toward +z.
  const auto& boxes = batches[0]->instances;
  ASSERT_EQ(boxes.size(), 4u);
  // From z = -30 these lie 20, 30, 50 and 90 away. Drawing near ones first lets the depth test
  // drop hidden pixels behind them.
  const float order[] = {-10, 0, 20, 60};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(boxes[i].model[14], order[i]) << i;
}

TEST(GroundStreets, TheHighestLayerComesFirst) {
  engine::GroundStyle style;
  style.blockSpacing = 26;
  const engine::MeshData mesh = engine::BuildGroundMesh({100, 0, 100}, style);
  // A bare plane is two triangles, 6 indices; more than that shows that streets were built.
  ASSERT_GT(mesh.indices.size(), 6u);
  // Lane paint, asphalt, kerbs, then the plane under them: never a triangle above one before it.
  float last = 1e9f;
  int steps = 0;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const float y = mesh.vertices[mesh.indices[t]].position[1];
    ASSERT_LE(y, last) << "triangle " << t / 3;
    // Adds 1 at each drop in height. The start value of 1e9 makes the first triangle count as a
    // drop, so the total equals the number of heights.
    steps += y < last;
    last = y;
  }
  EXPECT_EQ(steps, 4);  // four heights
  EXPECT_EQ(last, 0.0f);
}

TEST(GroundStreets, EveryPointShowsItsOwnLayerAndFewPixelsAreCoveredTwice) {
  engine::GroundStyle style;
  style.blockSpacing = 26;
  style.streetWidth = 8;
  style.asphalt = {0.6f, 0.62f, 0.66f};
  style.kerb = {0.9f, 0.1f, 0.2f};
  style.lanePaint = {0.1f, 0.9f, 0.3f};
  const engine::MeshData mesh = engine::BuildGroundMesh({100, 0, 100}, style);
  struct Rect {
    float x0, x1, z0, z1, y;
    const float* color;
  };
  std::vector<Rect> rects;
  float area = 0;
  // Each rectangle has four vertices of its own. Adding to v avoids subtracting from an unsigned
  // size, which would wrap round on an empty mesh.
  for (std::size_t v = 0; v + 3 < mesh.vertices.size(); v += 4) {
    // The bounds start inside out, so the first vertex replaces them all. The colour pointer stays
    // good because the mesh is const and outlives the list.
    Rect r{1e9f, -1e9f, 1e9f, -1e9f, mesh.vertices[v].position[1], mesh.vertices[v].color};
    for (std::size_t k = v; k < v + 4; ++k) {
      r.x0 = std::min(r.x0, mesh.vertices[k].position[0]);
      r.x1 = std::max(r.x1, mesh.vertices[k].position[0]);
      r.z0 = std::min(r.z0, mesh.vertices[k].position[2]);
      r.z1 = std::max(r.z1, mesh.vertices[k].position[2]);
    }
    rects.push_back(r);
    area += (r.x1 - r.x0) * (r.z1 - r.z0);
  }
  // Stacked layers would cover the streets two or three times over.
  EXPECT_LT(area, 1.25f * 100 * 100);
  EXPECT_GT(area, 100 * 100);

  // Streets along -26, 0 and 26 each way: asphalt within 4 m of a centre line, 0.6 m of kerb beyond.
  auto fromStreet = [](float v) { return std::fabs(v - 26.0f * std::clamp(std::round(v / 26.0f), -1.0f, 1.0f)); };
  auto is = [](const float* c, engine::Color want) { return c[0] == want.r && c[1] == want.g && c[2] == want.b; };
  int checked = 0;
  for (float x = -49.7f; x < 50; x += 0.7f)
    for (float z = -49.7f; z < 50; z += 0.7f) {
      // The nearer street decides at crossings: 1 m from one line and 4.3 m from the other is
      // asphalt, so no kerb may run across a road.
      const float d = std::min(fromStreet(x), fromStreet(z));
      if (std::fabs(d - 4.0f) < 0.05f || std::fabs(d - 4.6f) < 0.05f) continue;  // on an edge
      const Rect* top = nullptr;
      // Seen from above, the highest rectangle over a point is the one that shows.
      for (const Rect& r : rects)
        if (x > r.x0 && x < r.x1 && z > r.z0 && z < r.z1 && (!top || r.y > top->y)) top = &r;
      ASSERT_NE(top, nullptr) << "a hole at " << x << ", " << z;
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
      // Beyond the kerb the fourth colour value is checked instead of the colour: it holds a paint
      // mode there, not an opacity.
      if (d < 4.0f) EXPECT_TRUE(is(top->color, style.asphalt) || is(top->color, style.lanePaint));
      else if (d < 4.6f) EXPECT_TRUE(is(top->color, style.kerb));
      else EXPECT_EQ(top->color[3], static_cast<float>(engine::VertexPaint::Tinted));
      ++checked;
    }
  // The grid has about 143 steps each way, some 20,000 points. This guards against the edge skip
  // quietly dropping most of them.
  EXPECT_GT(checked, 10000);
}

TEST(GroundStreets, TheStreetColoursArePaintedAndNameTheirOwnMesh) {
  engine::GroundStyle style;
  style.blockSpacing = 26;
  style.asphalt = {0.6f, 0.62f, 0.66f};
  style.kerb = {0.9f, 0.1f, 0.2f};
  style.lanePaint = {0.1f, 0.9f, 0.3f};
  const engine::MeshData mesh = engine::BuildGroundMesh({100, 0, 100}, style);
  auto painted = [&](engine::Color c) {
    int n = 0;
    for (const engine::MeshVertex& v : mesh.vertices)
      n += v.color[0] == c.r && v.color[1] == c.g && v.color[2] == c.b && v.color[3] == 1.0f;
    return n;
  };
  EXPECT_GT(painted(style.asphalt), 0);
  EXPECT_GT(painted(style.kerb), 0);
  EXPECT_GT(painted(style.lanePaint), 0);
  // The renderer keeps one mesh per variant: a repainted city must not reuse the old one.
  engine::GroundStyle other = style;
  for (engine::Color* c : {&other.asphalt, &other.kerb, &other.lanePaint}) {
    *c = {0.3f, 0.3f, 0.3f};
    EXPECT_NE(engine::GroundVariant({100, 0, 100}, other), engine::GroundVariant({100, 0, 100}, style));
    // Put back before the next colour, so each has to change the variant alone; otherwise the
    // first change would hide a colour left out of it.
    other = style;
  }
}

TEST_F(RenderDrawList, FiguresArePosedByTheirAnimationPlayer) {
  const std::string bundle = engine::Application::streamingAssetsPath() + "/AssetBundle/animationtexture";
  ASSERT_TRUE(engine::AnimationManager::Instance().LoadNow(bundle)) << bundle;
  engine::SkinnedMeshRenderer& still = AddFigure({0, 0, 0}, nullptr);
  engine::SkinnedMeshRenderer& runner = AddFigure({1, 0, 0}, nullptr);
  auto& anim = runner.gameObject().AddComponent<engine::AnimationInstance>();
  anim.PlayAnimation(2);
  anim.Step(0.1f);
  Build();
  const auto& inst = Batch(MeshKind::Figure, RenderPass::Opaque)->instances;
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_EQ(inst[0].anim[0], -1.0f);  // no player: rest pose
  const auto& clips = engine::AnimationManager::Instance().bundle().clips;
  // The row is worked out as the player should: at 30 frames a second, for instance, 0.1 s is
  // frame 3 of the clip. Nothing wraps here, so the clip must last longer than 0.1 s.
  const int running = clips[2].firstRow + static_cast<int>(0.1f * clips[2].framesPerSecond);
  EXPECT_EQ(inst[1].anim[0], static_cast<float>(running));
  (void)still;
}

}  // namespace

namespace {

TEST_F(RenderDrawList, LiveParticlesOfActiveSystemsBecomeQuadsThatFade) {
  engine::ParticleSystemDef def;
  def.burstCount = 12;
  def.startColor = {0.2f, 0.4f, 1.0f, 1.0f};
  def.startLifetime = 1.0f;
  engine::Object& o = engine.CreateObject("Burst");
  auto& ps = o.AddComponent<engine::ParticleSystem>(def);
  engine::Object& other = engine.CreateObject("Idle burst");
  // This system is playing too, so only its inactive object can keep its particles out of the
  // count of 12.
  other.AddComponent<engine::ParticleSystem>(def).Play();
  other.SetActive(false);
  ps.Play();
  ps.Step(0.5f);
  std::vector<engine::ParticleQuad> quads;
  engine::CollectParticles(engine, quads);
  ASSERT_EQ(quads.size(), 12u);
  EXPECT_EQ(quads[0].color.b, 1.0f);
  // The start alpha is 1 and 0.5 s of a 1 s life has passed, so half is left.
  EXPECT_NEAR(quads[0].color.a, 0.5f, 0.05f);  // half its life gone
}

}  // namespace
