// The rule that no two UI elements meet, on small hand-made screens, and the file that carries
// the rectangles from the game to the screenshot checker.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rects.h"

namespace {

using engine::Rect;
using engine::UIRect;
using engine::UIRects;

// The window is 400 wide and 300 high in every test here, so a rectangle's right edge may reach
// 400 and its lower edge 300.
UIRects Screen(std::vector<UIRect> rects) { return {400, 300, std::move(rects)}; }

// Two different widgets may share an edge but not any area, even when one lies wholly inside the
// other. Within one widget, a part may lie inside another part, but a partial overlap is a fault.
TEST(UIRectRules, WidgetsKeepApartAndTheirPartsNestOrKeepApart) {
  struct Case {
    const char* what;
    std::vector<UIRect> rects;
    std::size_t faults;
  };
  // Each entry gives canvas, widget, part, then x, y, width and height. In "two widgets meet", A
  // spans 10 to 60 both ways and B starts at (50, 40), so they share a 10 by 20 patch: one fault.
  // With B at x 60 the edges coincide and nothing is reported. A box from 380 with width 50 ends
  // at 430, past the window's 400.
  const Case cases[] = {
      {"apart", {{"C", "A", "/", {10, 10, 50, 50}}, {"C", "B", "/", {100, 10, 50, 50}}}, 0},
      {"sharing an edge", {{"C", "A", "/", {10, 10, 50, 50}}, {"C", "B", "/", {60, 10, 50, 50}}}, 0},
      {"two widgets meet", {{"C", "A", "/", {10, 10, 50, 50}}, {"C", "B", "/", {50, 40, 50, 50}}}, 1},
      {"one widget inside another", {{"C", "A", "/", {0, 0, 200, 200}}, {"C", "B", "/", {50, 50, 10, 10}}}, 1},
      {"a label on its plate", {{"C", "A", "/", {10, 10, 100, 40}}, {"C", "A", "/Label", {20, 15, 60, 30}}}, 0},
      {"parts overlapping", {{"C", "A", "/Title", {10, 10, 100, 40}}, {"C", "A", "/Tagline", {20, 45, 60, 30}}}, 1},
      {"leaving the window", {{"C", "A", "/", {380, 10, 50, 50}}}, 1},
      {"above the window", {{"C", "A", "/", {10, -5, 50, 50}}}, 1},
      {"another canvas is not checked", {{"C", "A", "/", {10, 10, 50, 50}}, {"D", "B", "/", {10, 10, 500, 50}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Canvas "C" is the one checked, so the box on "D" passes although it covers A and runs to x
    // 510.
    const std::vector<std::string> faults = engine::UIRectFaults(Screen(c.rects), "C");
    EXPECT_EQ(faults.size(), c.faults);
  }
}

TEST(UIRectRules, ALabelClaimsTheBoxItsLettersFillAlignedInItsRectangle) {
  engine::Text text;
  text.text = "PLAY";
  text.fontSize = 40;
  // Without wrapping the text stays on one line, which lets the long name below grow wider than
  // its rectangle.
  text.wrap = false;
  const Rect box{100, 100, 400, 100};
  text.alignment = engine::TextAnchor::MiddleCenter;
  const Rect centred = engine::TextInkBox(text, box, 1);
  // Four letters at 0.6 of the 40 px size come to 96 px, the least width the estimate may give for
  // "PLAY".
  EXPECT_GT(centred.width, 4 * 0.6f * 40) << "never narrower than the bold letters";
  EXPECT_LT(centred.width, box.width);
  // The rectangle runs from 100 to 500 across and 100 to 200 down, so its centre is (300, 150).
  EXPECT_NEAR(centred.x + centred.width / 2, 300, 0.01f);
  EXPECT_NEAR(centred.y + centred.height / 2, 150, 0.01f);
  text.alignment = engine::TextAnchor::UpperRight;
  const Rect right = engine::TextInkBox(text, box, 1);
  EXPECT_FLOAT_EQ(right.xMax(), box.xMax());
  // The upper alignment matches the smaller y, so y grows downwards in these rectangles.
  EXPECT_FLOAT_EQ(right.y, box.y);
  // A long line runs past a narrow rectangle, so an overlap with a neighbour shows.
  text.text = "A NAME FAR TOO LONG FOR ITS BOX";
  EXPECT_GT(engine::TextInkBox(text, {0, 0, 100, 50}, 1).width, 100);
  // One line is 1.15 times the letter size high: 40 px at half scale gives 23 px.
  EXPECT_FLOAT_EQ(engine::TextInkBox(text, box, 0.5f).height, 40 * 0.5f * 1.15f) << "scaled with its canvas";
}

TEST(UIRectRules, AMarkerOverTheLeaderAndSmallLettersAreFaults) {
  // The leader spans x 180 to 200 and y 120 to 170. A pill from x 120 with width 60 ends at 180
  // and merely touches it, while one from (170, 100) covers the leader's top 20 px.
  const UIRect leader{"Scene", "Player Leader", "/", {180, 120, 20, 50}};
  struct Case {
    const char* what;
    UIRect marker;
    std::size_t covers;
  };
  const Case cases[] = {
      {"beside the leader", {"Badges", "Badge 1/Labels", "/Pill", {100, 120, 60, 40}}, 0},
      {"touching its side", {"Badges", "Badge 1/Labels", "/Pill", {120, 120, 60, 40}}, 0},
      {"over its head", {"Badges", "Badge 1/Labels", "/Pill", {170, 100, 60, 40}}, 1},
      {"a panel over it is not a marker", {"Canvas", "Ranking", "/", {170, 100, 60, 40}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::UIRectCovers(Screen({leader, c.marker}), "Badges", "Scene").size(), c.covers);
  }

  // The number after the rectangle is the letter size, and leaving it out gives 0, which means no
  // letters. The limit of 12 is inclusive: 11.5 is reported and 12 is not.
  const UIRects labels = Screen({{"Canvas", "Kills", "/Caption", {0, 0, 80, 20}, 11.5f},
                                 {"Canvas", "Kills", "/Value", {0, 30, 80, 40}, 12},
                                 {"Canvas", "Kills", "/", {0, 0, 100, 100}},
                                 {"Other", "Tag", "/Text", {0, 0, 20, 10}, 6}});
  const std::vector<std::string> small = engine::UIRectSmallText(labels, "Canvas", 12);
  ASSERT_EQ(small.size(), 1u) << "12 px is enough; a plate has no letters; another canvas is not checked";
  EXPECT_NE(small[0].find("Kills/Caption"), std::string::npos) << small[0];
}

TEST(UIRectFile, WhatIsSavedIsReadBackAndADamagedFileIsRefused) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "ui_rects_test";
  std::filesystem::create_directories(dir);
  const UIRects saved = Screen({{"Canvas", "MenuPanel/Play", "/", {1.5f, 2, 300, 140}},
                                {"Canvas", "MenuPanel/Play", "/Face/Caption", {20, 30, 200.25f, 60}, 38.5f}});
  const std::string path = (dir / "menu.png.rects").string();
  ASSERT_TRUE(engine::SaveUIRects(path, saved));
  UIRects read;
  ASSERT_TRUE(engine::LoadUIRects(path, read));
  EXPECT_EQ(read.width, 400);
  EXPECT_EQ(read.height, 300);
  ASSERT_EQ(read.rects.size(), 2u);
  EXPECT_EQ(read.rects[1].widget, "MenuPanel/Play");
  EXPECT_EQ(read.rects[1].name, "/Face/Caption");
  EXPECT_FLOAT_EQ(read.rects[1].rect.width, 200.25f);
  EXPECT_FLOAT_EQ(read.rects[1].textSize, 38.5f) << "a label keeps its letter size";
  EXPECT_FLOAT_EQ(read.rects[0].textSize, 0);

  // The refusals below are expected, so they are kept off stderr and counted through the capture
  // instead.
  engine::Log::SetStderr(false);
  engine::ScopedLogCapture log;
  // In turn: no header at all, a window of zero width, a row with three numbers instead of four,
  // and a row whose second number is not a number.
  for (const char* damaged : {"", "window 0 300\n", "window 400 300\nCanvas\tA\t/\t1\t2\t3\n",
                              "window 400 300\nCanvas\tA\t/\t1\tx\t3\t4\n"}) {
    std::ofstream(path, std::ios::trunc) << damaged;
    EXPECT_FALSE(engine::LoadUIRects(path, read)) << damaged;
  }
  EXPECT_FALSE(engine::LoadUIRects((dir / "missing").string(), read));
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: a blocking open would never return
  EXPECT_FALSE(engine::LoadUIRects((dir / "fifo").string(), read));
  // Four damaged texts, the missing file and the FIFO make six. The FIFO is loaded last, so its
  // message is the last line.
  EXPECT_EQ(log.lines().size(), 6u) << "one clear line for each refusal";
  EXPECT_NE(log.lines().back().text.find("is a FIFO"), std::string::npos) << log.lines().back().text;

  // A link planted at the name is replaced, never written through.
  std::ofstream(dir / "target") << "the target's own bytes";
  // Creating a symlink fails if the name is taken, so the damaged file left by the loop has to go
  // first.
  std::filesystem::remove(path);
  std::filesystem::create_symlink(dir / "target", path);
  ASSERT_TRUE(engine::SaveUIRects(path, saved));
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  std::ifstream target(dir / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "the target's own bytes");
  engine::Log::SetStderr(true);
  // Besides tidying up, this lets the next run succeed, since mkfifo fails on a name that already
  // exists.
  std::filesystem::remove_all(dir);
}

}  // namespace
