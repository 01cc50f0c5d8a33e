// The diagnostic components: the remapper, the spinner, the frame-rate label, the reference
// chain and the screenshot request.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/ui/text.h"
#include "game/samples/kw_one.h"
#include "game/samples/kw_remap.h"
#include "game/samples/kw_simple_rotate.h"
#include "game/samples/kw_take_screen_shot.h"
#include "game/samples/kw_three.h"
#include "game/samples/kw_two.h"
#include "game/samples/show_fps.h"
#include "support/test_world.h"

using engine::Quaternion;
using engine::Vector2;

namespace {

class Diagnostics : public TestWorld {};

// One row: the inputs, then the expected Val and Percentage. Val is 100 times the position mapped
// from range1 to range2, and Percentage is 100 minus Val. For (2,4) to (1,3) at 3, halfway gives
// 2, so Val is 200 and Percentage is -100.
struct RemapCase {
  Vector2 range1, range2;
  float current, val, percentage;
};

TEST_F(Diagnostics, RemapMapsOntoTheSecondRangeInHundredths) {
  const RemapCase cases[] = {
      {{0, 10}, {0, 1}, 5, 50, 50},    {{0, 10}, {0, 1}, 0, 0, 100},
      {{0, 10}, {0, 1}, 10, 100, 0},   {{0, 10}, {0, 1}, 15, 150, -50},  // outside the range: not clamped
      {{2, 4}, {1, 3}, 3, 200, -100},                                    // offsets of both ranges count
      {{10, 0}, {0, 1}, 2.5f, 75, 25},                                   // a falling range
      {{0, 10}, {1, 0}, 2, 80, 20},                                      // onto a falling range
  };
  engine::Object& o = engine.CreateObject("remap");
  auto& remap = o.AddComponent<Kw_Remap>();
  // One component serves all the rows, so a result kept from the previous row would fail the next
  // one.
  for (const RemapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.range1.x << "," << c.range1.y << ") -> (" << c.range2.x << ","
                                    << c.range2.y << ") at " << c.current);
    remap.range1 = c.range1;
    remap.range2 = c.range2;
    remap.current = c.current;
    Step();  // every frame, without being asked
    EXPECT_NEAR(remap.Val, c.val, 1e-3f);
    EXPECT_NEAR(remap.Percentage, c.percentage, 1e-3f);
  }
}

TEST_F(Diagnostics, TheSpinnerTurnsAboutItsOwnZAxisAHundredDegreesASecondPerSpeed) {
  // Tilted first, so that its own z axis is not the world's.
  const Quaternion start = Quaternion::Euler(0, 90, 0) * Quaternion::Euler(30, 0, 0);
  // Speed 0 must leave the rotation alone, and -1 must turn the other way. Each pass makes its own
  // object, so every turn starts from the same tilt.
  for (int speed : {0, 1, -1, 2}) {
    SCOPED_TRACE(speed);
    engine::Object& o = engine.CreateObject("spinner");
    o.transform().SetRotation(start);
    o.AddComponent<Kw_SimpleRotate>().speed = speed;
    Step(9);  // 0.3 s
    // The spin is multiplied on the right, which applies it in the object's tilted frame; on the
    // left it would turn about the world's z axis. Nine frames cover 0.3 s, so speed 2 gives 60
    // degrees.
    const Quaternion expected = start * Quaternion::Euler(0, 0, speed * 100.0f * 9 * kFrame);
    EXPECT_LT(Quaternion::Angle(o.transform().rotation(), expected), 0.05f);
    // Angle has no sign, so speeds 1 and -1 both measure 30 degrees here; the comparison with
    // expected is what tells the directions apart.
    EXPECT_NEAR(Quaternion::Angle(o.transform().rotation(), start), std::fabs(speed) * 30.0f, 0.05f);
  }
}

TEST_F(Diagnostics, TheFrameRateLabelShowsTheSmoothedRateInItsShortestForm) {
  // The argument is seconds per frame and the label shows its reciprocal: 1 / 0.04 is 25. Zero has
  // no reciprocal and gives an empty text.
  EXPECT_EQ(showFPS::Label(0.04f), "FPS: 25");
  EXPECT_EQ(showFPS::Label(0.5f), "FPS: 2");
  EXPECT_EQ(showFPS::Label(0.3f), "FPS: 3.3333333");
  EXPECT_EQ(showFPS::Label(0), "") << "nothing measured yet";

  engine::Object& o = engine.CreateObject("fps");
  auto& text = o.AddComponent<engine::Text>();
  o.AddComponent<showFPS>();
  Step(60, 0.04f);
  // rfind from position 0 matches only at the start, so this is a prefix test. It must stop the
  // test on failure, because the lines below skip those five characters and parse the rest as a
  // number.
  ASSERT_EQ(text.text.rfind("FPS: ", 0), 0u) << text.text;
  EXPECT_NEAR(std::stof(text.text.substr(5)), 25.0f, 0.01f);
  // One slow frame moves the smoothed rate only part of the way toward its own.
  Step(1, 0.2f);
  const float shown = std::stof(text.text.substr(5));
  EXPECT_EQ(text.text, showFPS::Label(engine::Time::smoothDeltaTime()));
  EXPECT_LT(shown, 25.0f);
  EXPECT_GT(shown, 10.0f) << "a single frame of 5 fps must not read as 5";
  Step(60, 0.04f);
  EXPECT_NEAR(std::stof(text.text.substr(5)), 25.0f, 0.01f) << "back once frames are even again";
}

TEST_F(Diagnostics, KwOneFollowsTheChainOrComesUpEmptyWhenALinkIsMissing) {
  // Names the one link left out in each pass: the Kw_three beside Kw_one, the object it refers to,
  // or the Kw_two on that object.
  enum class Missing { None, Three, Reference, Two };
  for (Missing missing : {Missing::None, Missing::Three, Missing::Reference, Missing::Two}) {
    SCOPED_TRACE(static_cast<int>(missing));
    engine::Object& end = engine.CreateObject("end");
    Kw_two* two = missing == Missing::Two ? nullptr : &end.AddComponent<Kw_two>();
    engine::Object& start = engine.CreateObject("start");
    if (missing != Missing::Three) {
      auto& three = start.AddComponent<Kw_three>();
      if (missing != Missing::Reference) three.obj = end;
    }
    // Added last, once the links that this pass provides are in place.
    auto& one = start.AddComponent<Kw_one>();
    Step();
    EXPECT_EQ(one.instance.Get(), missing == Missing::None ? two : nullptr);
  }
}

TEST_F(Diagnostics, AScreenshotWithoutAWindowOrANameIsRefusedWithOneLogLine) {
  std::vector<std::string> lines;
  const int sink = engine::Log::AddSink([&lines](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  engine::Screen::SetResolution(360, 640);
  engine::Object& o = engine.CreateObject("camera man");
  auto& shot = o.AddComponent<Kw_TakeScreenShot>();
  Step();
  EXPECT_EQ(shot.screenResolution(), "360x640");
  EXPECT_FALSE(shot.screenshot());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no file name"), std::string::npos) << lines[0];
  // With a name set, the request gets past the first refusal and meets the second.
  shot.fileName = testing::TempDir() + "/shot.png";
  EXPECT_FALSE(shot.screenshot()) << "a test has no window";
  // The lines accumulate, so the second refusal makes two in total.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("no window"), std::string::npos) << lines[1];
  // The sink writes into the local vector by reference, so it must be gone before that vector is
  // destroyed.
  engine::Log::RemoveSink(sink);
  // The resolution is set through a static call, not on this test's own objects, so the default
  // size is put back.
  engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

}  // namespace
