/*
 * Checks how baked animation clips are written to bytes, read back, turned from a time into a
 * matrix row, and loaded from disk. The format and row tests work on small bundles built in memory
 * and need no world. The rest go through the one shared AnimationManager, so what a test leaves
 * loaded is seen by the next. For that reason tests of failed loads unload first, and load the
 * real bundle again at the end.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// Rows are numbered across the whole bundle: the looping clip owns rows 0 to 2 and the one-shot
// rows 3 and 4, hence its first row of 3.
AnimationBundle TwoClips() {
  AnimationBundle b;
  b.boneCount = 2;
  b.clips = {{"Idle", 3, 10.0f, true, 0}, {"Once", 2, 4.0f, false, 3}};
  // 5 rows of 2 bones with 12 floats each make 120 values. All differ and are exact in binary, so
  // the round trip can compare with plain equality and would notice a moved value.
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
  // 0.25 s at 10 frames a second is frame 2.5, cut down to 2. At 0.35 s it is frame 3, which wraps
  // to 0 in a clip of three. The one-shot at 10 s would be frame 40, so it stays on its last
  // frame, row 3 + 1.
  EXPECT_EQ(b.RowAt(0, 0.25f), 2);
  EXPECT_EQ(b.RowAt(0, 0.35f), 0);  // looped round
  EXPECT_EQ(b.RowAt(1, 10.0f), 4);  // held
  EXPECT_EQ(b.RowAt(2, 0.0f), -1);  // no such clip
  EXPECT_EQ(b.ClipIndex("Once"), 1);
  EXPECT_EQ(b.ClipIndex("Dance"), -1);
}

TEST(RenderAnimationBundle, DamagedDataIsRefusedWithAReason) {
  const auto good = engine::SerializeAnimationBundle(TwoClips());
  // Each copy spoils the good bytes in one way only, so a refusal can be put down to that one
  // check.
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
  // Overwriting the last four bytes leaves the length right, so only a look at the float itself
  // can refuse this copy.
  std::memcpy(notFinite.data() + notFinite.size() - 4, &nan, 4);
  const std::vector<std::uint8_t> cases[] = {{}, badMagic, badVersion, truncated, longer, notFinite};
  for (const auto& bytes : cases) {
    AnimationBundle out;
    // A stale value shows that a failed parse clears the output and does not leave the old
    // contents standing.
    out.boneCount = 99;
    std::string error;
    EXPECT_FALSE(engine::ParseAnimationBundle(bytes, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.boneCount, 0);
  }
}

TEST(RenderAnimationBundle, ClipValuesOutsideSaneRangesAreRefusedAndNamesAreEscaped) {
  struct Case {
    const char* what;
    float fps;
    int frames;
    std::string name;
    std::string reason;  // empty: accepted
  };
  // 3e38 is finite, but two seconds at that rate pass the largest float, about 3.4e38. At 1e-40
  // three frames would last 3e40 seconds, which overflows too. NaN needs its own row because it
  // compares false with any bound. The binary name is given its length of 7, or the string would
  // end at the zero byte.
  const Case cases[] = {
      {"an ordinary clip", 30.0f, 3, "Idle", ""},
      {"the fastest rate", engine::kMaxAnimationFramesPerSecond, 3, "Idle", ""},
      {"a rate that overflows a frame number", 3e38f, 3, "Idle", "clip 'Idle' has a frame rate of"},
      {"a rate too small to end a clip", 1e-40f, 3, "Idle", "clip 'Idle' has a frame rate of"},
      {"an infinite rate", std::numeric_limits<float>::infinity(), 3, "Idle", "frame rate"},
      {"a NaN rate", std::numeric_limits<float>::quiet_NaN(), 3, "Idle", "frame rate"},
      {"no frames", 30.0f, 0, "Idle", "clip 'Idle' has 0 frames"},
      {"a binary name", 0.0f, 3, std::string("\x1b[2J\n\0x", 7), "clip '\\x1b[2J\\x0a\\x00x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationBundle b;
    b.boneCount = 1;
    b.clips = {{c.name, c.frames, c.fps, true, 0}};
    // The matrix count fits the frame count, so a refusal comes from the clip's values and not
    // from a wrong data size.
    b.matrices.assign(static_cast<std::size_t>(std::max(c.frames, 0)) * 12, 1.0f);
    AnimationBundle out;
    std::string error;
    EXPECT_EQ(engine::ParseAnimationBundle(engine::SerializeAnimationBundle(b), out, error), c.reason.empty());
    if (c.reason.empty()) continue;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    for (unsigned char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << error;
  }
}

TEST(RenderAnimationBundle, AnyTimeGivesARowOfTheClip) {
  const AnimationBundle b = TwoClips();
  // Converting a float that does not fit an int is undefined in C++, so RowAt has to bound the
  // frame before it converts. A row outside the clip would pose a figure with another clip's
  // matrices.
  const float times[] = {1e9f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), -5.0f};
  for (float t : times) {
    const int looped = b.RowAt(0, t), held = b.RowAt(1, t);
    EXPECT_TRUE(looped >= 0 && looped < 3) << t << " gave " << looped;
    EXPECT_TRUE(held == 3 || held == 4) << t << " gave " << held;
  }
  // A huge time must count as past the end, not fall back to the first frame.
  EXPECT_EQ(b.RowAt(1, std::numeric_limits<float>::max()), 4);
}

class RenderAnimationManager : public TestWorld {
 protected:
  engine::AnimationManager& mgr = engine::AnimationManager::Instance();
  std::string bundle = engine::Application::streamingAssetsPath() + "/AssetBundle/animationtexture";
};

TEST_F(RenderAnimationManager, TheBakedBundleHoldsTheFigureClipsInStateOrder) {
  ASSERT_TRUE(mgr.LoadNow(bundle)) << bundle;
  const AnimationBundle& b = mgr.bundle();
  EXPECT_EQ(b.boneCount, engine::figure_rig::kBoneCount);
  ASSERT_EQ(b.clips.size(), 5u);
  EXPECT_EQ(b.clips[0].name, "Idle");
  EXPECT_EQ(b.clips[1].name, "Walking");
  EXPECT_EQ(b.clips[2].name, "Running");
  EXPECT_EQ(b.clips[3].name, "Jump");
  EXPECT_EQ(b.clips[4].name, "Dive");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(b.clips[static_cast<std::size_t>(i)].loop) << b.clips[static_cast<std::size_t>(i)].name;
  // A running leg swings: the left hip's matrix differs between frames of the cycle.
  const int stride = b.boneCount * 12;
  // Matrices lie row by row, and bone by bone within a row, 12 floats each: row times stride, plus
  // bone times 12.
  const float* first =
      &b.matrices[static_cast<std::size_t>(b.clips[2].firstRow * stride + engine::figure_rig::kLegLeft * 12)];
  const float* later = first + static_cast<std::ptrdiff_t>(stride) * (b.clips[2].frameCount / 4);
  float diff = 0;
  for (int i = 0; i < 12; ++i) diff += std::fabs(first[i] - later[i]);
  EXPECT_GT(diff, 0.2f);
}

TEST_F(RenderAnimationManager, TheOneShotActionsLeaveTheRestPoseAndComeBackToIt) {
  ASSERT_TRUE(mgr.LoadNow(bundle)) << bundle;
  const AnimationBundle& b = mgr.bundle();
  ASSERT_EQ(b.clips.size(), 5u);
  const int stride = b.boneCount * 12;
  // The frame counts from the clip's own start, so the clip's first row is added before the
  // lookup.
  auto torsoAt = [&](const engine::AnimationClipInfo& c, int frame) {
    return &b.matrices[static_cast<std::size_t>((c.firstRow + frame) * stride + engine::figure_rig::kTorso * 12)];
  };
  auto distance = [](const float* a, const float* z) {
    float d = 0;
    for (int i = 0; i < 12; ++i) d += std::fabs(a[i] - z[i]);
    return d;
  };
  for (int clip : {engine::figure_rig::kJump, engine::figure_rig::kDive}) {
    const engine::AnimationClipInfo& c = b.clips[static_cast<std::size_t>(clip)];
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.loop);
    // With two frames the middle, 2 / 2 = 1, would also be the last, and the two distance checks
    // would contradict each other.
    ASSERT_GT(c.frameCount, 2);
    const float* first = torsoAt(c, 0);
    EXPECT_GT(distance(first, torsoAt(c, c.frameCount / 2)), 0.2f) << "the middle of the action is posed";
    EXPECT_LT(distance(first, torsoAt(c, c.frameCount - 1)), 1e-4f) << "it ends where it began";
    // Past its end a one-shot holds its last frame.
    EXPECT_EQ(b.RowAt(clip, 100.0f), c.firstRow + c.frameCount - 1);
  }
}

TEST_F(RenderAnimationManager, LoadingAsARoutineFinishesOverFrames) {
  // An earlier test may have left the bundle loaded, which would make the check before the first
  // step fail.
  mgr.Unload();
  engine::Object& o = engine.CreateObject("Manager");
  auto& host = o.AddComponent<engine::Component>();
  // Taken after Unload, so the rise checked at the end belongs to the load itself.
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
    // Opened after Unload, so the single line counted is the failed load's own.
    engine::ScopedLogCapture log;
    EXPECT_FALSE(mgr.LoadNow(path));
    EXPECT_FALSE(mgr.isLoaded());
    EXPECT_EQ(log.lines().size(), 1u);
  }
  mgr.LoadNow(bundle);  // later tests draw posed figures
}

TEST_F(RenderAnimationManager, APathThatIsNoFileIsRefusedAtOnceNamingThePathAndWhy) {
  // The process id gives each run its own folder; mkfifo would fail on a pipe left there by
  // another run.
  const std::string dir = testing::TempDir() + "/bundle_folder_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // no writer: a blocking read would freeze the game
  for (const auto& [path, why] :
       {std::pair{dir, std::string("is a directory")}, std::pair{fifo, std::string("is a FIFO")}}) {
    mgr.Unload();
    engine::ScopedLogCapture log;
    EXPECT_FALSE(mgr.LoadNow(path));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "animation bundle " + path + " " + why + ": figures keep their rest pose");
  }
  std::filesystem::remove_all(dir);
  mgr.LoadNow(bundle);
}

}  // namespace
