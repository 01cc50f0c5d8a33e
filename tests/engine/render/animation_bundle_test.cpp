#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/animation_bundle.h"
#include "engine/render/animation_manager.h"
#include "engine/render/figure_rig.h"
#include "support/test_world.h"

using engine::AnimationBundle;

namespace {

AnimationBundle TwoClips() {
  AnimationBundle b;
  b.boneCount = 2;
  b.clips = {{"Idle", 3, 10.0f, true, 0}, {"Once", 2, 4.0f, false, 3}};
  for (int i = 0; i < 5 * 2 * 12; ++i) b.matrices.push_back(static_cast<float>(i) * 0.5f);
  return b;
}

TEST(RenderAnimationBundle, RoundTripsThroughItsFileFormat) {
  const AnimationBundle b = TwoClips();
  AnimationBundle back;
  std::string error;
  ASSERT_TRUE(engine::ParseAnimationBundle(engine::SerializeAnimationBundle(b), back, error)) << error;
  ASSERT_EQ(back.clips.size(), 2u);
  EXPECT_EQ(back.clips[1].name, "Once");
  EXPECT_EQ(back.clips[1].firstRow, 3);
  EXPECT_FALSE(back.clips[1].loop);
  EXPECT_EQ(back.matrices, b.matrices);
}

TEST(RenderAnimationBundle, RowsLoopOrHoldTheLastFrame) {
  const AnimationBundle b = TwoClips();
  EXPECT_EQ(b.RowAt(0, 0.0f), 0);
  EXPECT_EQ(b.RowAt(0, 0.25f), 2);
  EXPECT_EQ(b.RowAt(0, 0.35f), 0);   // looped round
  EXPECT_EQ(b.RowAt(1, 10.0f), 4);   // held
  EXPECT_EQ(b.RowAt(2, 0.0f), -1);   // no such clip
  EXPECT_EQ(b.ClipIndex("Once"), 1);
  EXPECT_EQ(b.ClipIndex("Dance"), -1);
}

TEST(RenderAnimationBundle, DamagedDataIsRefusedWithAReason) {
  const auto good = engine::SerializeAnimationBundle(TwoClips());
  auto badMagic = good;
  badMagic[0] = 'X';
  auto badVersion = good;
  badVersion[4] = 9;
  auto truncated = good;
  truncated.resize(good.size() - 5);
  auto longer = good;
  longer.push_back(0);
  auto notFinite = good;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(notFinite.data() + notFinite.size() - 4, &nan, 4);
  const std::vector<std::uint8_t> cases[] = {{}, badMagic, badVersion, truncated, longer, notFinite};
  for (const auto& bytes : cases) {
    AnimationBundle out;
    out.boneCount = 99;
    std::string error;
    EXPECT_FALSE(engine::ParseAnimationBundle(bytes, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.boneCount, 0);
  }
}

class RenderAnimationManager : public TestWorld {
 protected:
  engine::AnimationManager& mgr = engine::AnimationManager::Instance();
  std::string bundle = engine::Application::streamingAssetsPath() + "/AssetBundle/animationtexture";
};

TEST_F(RenderAnimationManager, TheBakedBundleHoldsTheThreeFigureClips) {
  ASSERT_TRUE(mgr.LoadNow(bundle)) << bundle;
  const AnimationBundle& b = mgr.bundle();
  EXPECT_EQ(b.boneCount, engine::figure_rig::kBoneCount);
  ASSERT_EQ(b.clips.size(), 3u);
  EXPECT_EQ(b.clips[0].name, "Idle");
  EXPECT_EQ(b.clips[1].name, "Walking");
  EXPECT_EQ(b.clips[2].name, "Running");
  // A running leg swings: the left hip's matrix differs between frames of the cycle.
  const int stride = b.boneCount * 12;
  const float* first = &b.matrices[static_cast<std::size_t>(b.clips[2].firstRow * stride + engine::figure_rig::kLegLeft * 12)];
  const float* later = first + static_cast<std::ptrdiff_t>(stride) * (b.clips[2].frameCount / 4);
  float diff = 0;
  for (int i = 0; i < 12; ++i) diff += std::fabs(first[i] - later[i]);
  EXPECT_GT(diff, 0.2f);
}

TEST_F(RenderAnimationManager, LoadingAsARoutineFinishesOverFrames) {
  mgr.Unload();
  engine::Object& o = engine.CreateObject("Manager");
  auto& host = o.AddComponent<engine::Component>();
  const int version = mgr.version();
  host.StartCoroutine(mgr.LoadAnimationAssetBundle(bundle));
  EXPECT_FALSE(mgr.isLoaded());
  Step(4);
  EXPECT_TRUE(mgr.isLoaded());
  EXPECT_GT(mgr.version(), version);
}

TEST_F(RenderAnimationManager, AMissingOrDamagedFileLogsOneLineAndLeavesNoBundle) {
  const std::string damaged = testing::TempDir() + "/damaged_bundle";
  std::ofstream(damaged) << "THAB not really";
  for (const std::string& path : {std::string("/nonexistent/animationtexture"), damaged}) {
    mgr.Unload();
    engine::ScopedLogCapture log;
    EXPECT_FALSE(mgr.LoadNow(path));
    EXPECT_FALSE(mgr.isLoaded());
    EXPECT_EQ(log.lines().size(), 1u);
  }
  mgr.LoadNow(bundle);  // later tests draw posed figures
}

}  // namespace
