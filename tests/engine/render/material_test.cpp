/*
 * Checks when a renderer draws a material it shares with others and when it gets one of its own.
 * The first material() call swaps a copy in and later calls return that same copy, while
 * sharedMaterial() reports whatever is drawn now, so the order of the two calls matters. Setting a
 * material through either setter replaces what was drawn before.
 */
#include "tests/engine/render/render_fixture.h"

namespace {

using RenderMaterial = RenderScene;

TEST_F(RenderMaterial, ReadingTheMaterialMakesTheRenderersOwnCopyOnce) {
  auto shared = std::make_shared<engine::Material>("Wall", engine::Color{0.5f, 0.5f, 0.5f, 1});
  engine::MeshRenderer& a = AddBox({0, 0, 0}, shared);
  engine::MeshRenderer& b = AddBox({10, 0, 0}, shared);

  const engine::MaterialRef own = a.material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(a.material(), own);        // the same copy every time
  EXPECT_EQ(a.sharedMaterial(), own);  // and it is what the renderer now draws
  own->color = {1, 1, 1, 0.1f};
  EXPECT_EQ(shared->color.a, 1.0f);  // the asset and the other renderer are untouched
  EXPECT_EQ(b.sharedMaterial(), shared);
  EXPECT_EQ(b.sharedMaterial()->color.a, 1.0f);
}

TEST_F(RenderMaterial, SharedAccessNeverCopiesAndANewSharedMaterialDropsTheCopy) {
  auto first = std::make_shared<engine::Material>("First");
  auto second = std::make_shared<engine::Material>("Second");
  engine::SkinnedMeshRenderer& r = AddFigure({0, 0, 0}, first);
  EXPECT_EQ(r.sharedMaterial(), first);
  EXPECT_EQ(r.sharedMaterial(), first);

  const engine::MaterialRef copy = r.material();
  r.SetSharedMaterial(second);
  EXPECT_EQ(r.sharedMaterial(), second);
  const engine::MaterialRef copyOfSecond = r.material();
  EXPECT_NE(copyOfSecond, second);
  // The copy made from the first material must not come back after the swap.
  EXPECT_NE(copyOfSecond, copy);
  EXPECT_EQ(copyOfSecond->color, second->color);

  auto mine = std::make_shared<engine::Material>("Mine");
  r.SetMaterial(mine);
  EXPECT_EQ(r.material(), mine);  // given as the renderer's own: no copy
}

TEST_F(RenderMaterial, ARendererWithoutMaterialHasNoCopyToMake) {
  engine::MeshRenderer& r = AddBox({0, 0, 0});
  // AddBox replaces a null argument with a new "Wall" material, so the null has to be set
  // afterwards.
  r.SetSharedMaterial(nullptr);
  EXPECT_EQ(r.material(), nullptr);
}

}  // namespace
