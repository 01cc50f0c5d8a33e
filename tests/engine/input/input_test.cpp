/*
 * Feeds touches, mouse buttons and keys into Input and reads them back frame by frame, with
 * Input::EndFrame as the boundary between frames. A press and its release fed within one frame
 * must show in two, so the later one is held back; the tests check its order, its position and
 * that other fingers are not delayed with it. The last two attach a tap that records the feed
 * calls, then put events back through Input::Apply.
 */
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

/// Finger 0's phase as a word, or "-" when the finger is not on the screen.
std::string Finger0() {
  // The place in the touch list is not the finger's id: when finger 1 went down first, finger 0
  // sits at index 1. So the list is searched by id.
  for (int i = 0; i < Input::touchCount(); ++i) {
    const engine::Touch t = Input::GetTouch(i);
    if (t.fingerId != 0) continue;
    switch (t.phase) {
      case TouchPhase::Began: return "began";
      case TouchPhase::Moved: return "moved";
      case TouchPhase::Stationary: return "still";
      case TouchPhase::Ended: return "ended";
      case TouchPhase::Canceled: return "canceled";
    }
  }
  return "-";
}

/// The button's or key's state: "down" (edge), "up" (edge), "held", "-", joined when both edges.
std::string Edges(bool down, bool held, bool up) {
  // An edge hides the held state, so the frame of a press reads "down" although the key is held as
  // well; "held" needs a frame with neither edge.
  std::string s = down ? "down" : "";
  if (up) s += s.empty() ? "up" : "+up";
  if (s.empty()) s = held ? "held" : "-";
  return s;
}

struct Case {
  const char* name;
  std::function<void()> feed;     // everything fed within one frame
  // Its length also sets how many frames the case runs, so a closing "-" or a second "still"
  // checks that the state settles.
  std::vector<std::string> seen;  // what a reader sees in this frame and the following ones
  std::function<std::string()> read;
};

// Input is the current engine's: each test, and each case below, starts with a new engine and
// so with nothing held or pressed.
class InputFrames : public ::testing::Test {
 protected:
  engine::Engine engine;
};

TEST_F(InputFrames, APressAndReleaseInOneFrameAreSeenInTwo) {
  const auto mouse = [] {
    return Edges(Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0));
  };
  const auto key = [] {
    return Edges(Input::GetKeyDown(KeyCode::Return), Input::GetKey(KeyCode::Return), Input::GetKeyUp(KeyCode::Return));
  };
  const Vector2 p{100, 200};
  // Each change to one finger or button takes a frame of its own: two taps are four changes and
  // fill four frames before "-". A move between press and lift gets no frame, so the slide never
  // reads "moved".
  const Case cases[] = {
      {"tap",
       [&] {
         Input::TouchDown(0, p);
         Input::TouchUp(0, p);
       },
       {"began", "ended", "-"},
       Finger0},
      {"tap with a slide",
       [&] {
         Input::TouchDown(0, p);
         Input::TouchMove(0, {120, 200});
         Input::TouchUp(0, {150, 200});
       },
       {"began", "ended", "-"},
       Finger0},
      {"two taps",
       [&] {
         Input::TouchDown(0, p);
         Input::TouchUp(0, p);
         Input::TouchDown(0, p);
         Input::TouchUp(0, p);
       },
       {"began", "ended", "began", "ended", "-"},
       Finger0},
      {"slow touch", [&] { Input::TouchDown(0, p); }, {"began", "still", "still"}, Finger0},
      {"click",
       [] {
         Input::SetMouseButton(0, true);
         Input::SetMouseButton(0, false);
       },
       {"down", "up", "-"},
       mouse},
      {"double click",
       [] {
         for (bool d : {true, false, true, false}) Input::SetMouseButton(0, d);
       },
       {"down", "up", "down", "up", "-"},
       mouse},
      {"key tap",
       [] {
         Input::PressKey(KeyCode::Return);
         Input::ReleaseKey(KeyCode::Return);
       },
       {"down", "up", "-"},
       key},
      {"key held", [] { Input::PressKey(KeyCode::Return); }, {"down", "held", "held"}, key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine fresh;
    // Fed once, before the first read. Whatever shows up in later frames was kept by Input across
    // EndFrame.
    c.feed();
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      seen.push_back(c.read());
      Input::EndFrame();
    }
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(InputFrames, AHeldBackReleaseKeepsItsPositionAndOrder) {
  Input::TouchDown(0, {100, 200});
  Input::TouchUp(0, {140, 260});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 200}));
  Input::EndFrame();
  Input::TouchMove(0, {500, 500});  // fed in the next frame, after the lift: a lifted finger does not move
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{140, 260}));
  // Measured from the position last shown: 140 - 100 = 40 and 260 - 200 = 60. Had the late move
  // counted, the position would be 500, 500.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{40, 60}));
  Input::EndFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFrames, OtherFingersAreNotHeldBackByOnesQuickTap) {
  Input::TouchDown(1, {10, 10});
  Input::EndFrame();
  Input::TouchDown(0, {100, 200});
  Input::TouchUp(0, {100, 200});
  Input::TouchUp(1, {10, 10});  // finger 1 has been down a frame: it lifts now
  EXPECT_EQ(Finger0(), "began");
  ASSERT_EQ(Input::touchCount(), 2);
  // Index 0 is finger 1, which went down first. It ends in the same frame in which finger 0 only
  // begins.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::EndFrame();
  EXPECT_EQ(Finger0(), "ended");
  EXPECT_EQ(Input::touchCount(), 1);
}

struct Recording : engine::InputTap {
  std::vector<engine::InputEvent> events;
  void OnInput(const engine::InputEvent& e) override { events.push_back(e); }
};

TEST_F(InputFrames, TheTapSeesEachFeedCallOnceAndAppliedBackTheyReadTheSame) {
  Recording tap;
  // With false the game still gets the input, which the live readings below depend on; the
  // swallowing test passes true.
  Input::SetTap(&tap, false);
  // A quick tap and a quick key press: both are held back a frame, and must not be seen twice.
  Input::TouchDown(0, {100, 200});
  Input::TouchUp(0, {110, 200});
  Input::PressKey(KeyCode::Return);
  Input::ReleaseKey(KeyCode::Return);
  Input::SetMouseButton(1, true);
  std::vector<std::string> live{Finger0()};
  Input::EndFrame();
  live.push_back(Finger0() + (Input::GetKeyUp(KeyCode::Return) ? " return up" : ""));
  Input::EndFrame();
  // The tap is a local handed over by address, so it is detached before the test ends.
  Input::SetTap(nullptr, false);
  // Two touch calls, two key calls and one mouse call. Event 1 is the lift with its own position,
  // recorded when it was fed and not when it was shown.
  ASSERT_EQ(tap.events.size(), 5u);
  EXPECT_EQ(tap.events[1].kind, engine::InputEvent::Kind::TouchUp);
  EXPECT_EQ(tap.events[1].position, (Vector2{110, 200}));

  // The new engine starts with nothing held, so the readings after it can come only from the
  // applied events. They are all applied within one frame, as the live ones were fed.
  engine::Engine fresh;
  for (const engine::InputEvent& e : tap.events) Input::Apply(e);
  std::vector<std::string> replayed{Finger0()};
  Input::EndFrame();
  replayed.push_back(Finger0() + (Input::GetKeyUp(KeyCode::Return) ? " return up" : ""));
  EXPECT_EQ(replayed, live);
  EXPECT_EQ(live, (std::vector<std::string>{"began", "ended return up"}));
  // Read from the fresh engine: the strings above say nothing of the mouse, so this is what shows
  // that its press was replayed.
  EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST_F(InputFrames, ASwallowingTapKeepsTheFeedFromTheGameButNotWhatIsApplied) {
  Recording tap;
  Input::SetTap(&tap, true);
  Input::PressKey(KeyCode::Space);
  Input::TouchDown(0, {1, 1});
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(tap.events.size(), 2u);
  Input::Apply({engine::InputEvent::Kind::KeyDown, static_cast<int>(KeyCode::Space), true, {}});
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_EQ(tap.events.size(), 2u) << "what is applied goes past the tap";
  Input::SetTap(nullptr, false);
}

}  // namespace
