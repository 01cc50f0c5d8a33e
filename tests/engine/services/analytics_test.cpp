// The analytics stand-in: each event is one line of the event log, the log never grows past its
// cap, and a folder it cannot write costs one log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/analytics.h"
#include "support/test_world.h"

using engine::Analytics;

namespace {

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened reads as
// empty text, so a missing log shows up as a failed comparison, not as an exception.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AnalyticsTest : public TestWorld {
 protected:
  AnalyticsTest() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // The folder is also removed before each test, because a crashed run with the same id could
    // have left its files there.
    folder = std::filesystem::temp_directory_path() / ("throng-analytics-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
  }
  ~AnalyticsTest() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(AnalyticsTest, EachEventIsOneLineAfterTheStartAndNoneBeforeIt) {
  Analytics::Configure({folder.string()});
  {
    engine::ScopedLogCapture log;
    Analytics::ProfileSignIn("early");
    EXPECT_EQ(log.lines().size(), 1u) << "an event before the start is refused with a line";
  }
  Analytics::Start("0123456789abcdef01234567", "Android");
  Analytics::ProfileSignIn("your name");
  // The line break inside the value has to reach the file as a space. Written as it stands, it
  // would split one event over two lines.
  Analytics::Event("level", "two\nlines");
  EXPECT_TRUE(Analytics::started());
  EXPECT_EQ(Read(Analytics::logPath()),
            "start appKey=0123456789abcdef01234567 channel=Android\n"
            "profileSignIn your name\n"
            "level two lines\n");
}

TEST_F(AnalyticsTest, TheLogStaysUnderItsCapKeepingOneOlderFile) {
  Analytics::Configure({folder.string(), 200});
  Analytics::Start("k", "c");
  // The ticks alone come to 790 bytes: ten lines of 7 bytes ("tick 0" to "tick 9") and ninety of
  // 8. With a cap of 200 the log must therefore roll over several times, not just once.
  for (int i = 0; i < 100; ++i) Analytics::Event("tick", std::to_string(i));
  const auto file = std::filesystem::path(Analytics::logPath());
  EXPECT_LE(std::filesystem::file_size(file), 200u);
  EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), 200u);
  EXPECT_NE(Read(file).find("tick 99\n"), std::string::npos) << "the newest event is kept";
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
  // Only the current log and its ".1" may remain, so each rollover has to replace the older file
  // instead of adding another.
  EXPECT_EQ(files, 2u);
}

TEST_F(AnalyticsTest, AFolderThatCannotBeWrittenCostsOneLine) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "file") << "x";  // a file where the folder should be
  Analytics::Configure({(folder / "file").string()});
  engine::ScopedLogCapture log;
  Analytics::Start("k", "c");
  Analytics::ProfileSignIn("a");
  Analytics::Event("b", "c");
  // Three calls follow the failed setup, yet one line is expected for all of them together.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(AnalyticsTest, ALinkPlantedAtTheLogIsNeverWrittenThrough) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "target") << "the target's own bytes";
  // The link is in place before the start, so the first write already meets it. Both the start and
  // the event must leave the target's bytes alone, and the two share one log line.
  std::filesystem::create_symlink(folder / "target", folder / Analytics::kLogName);
  Analytics::Configure({folder.string()});
  engine::ScopedLogCapture log;
  Analytics::Start("k", "c");
  Analytics::Event("b", "c");
  EXPECT_EQ(Read(folder / "target"), "the target's own bytes");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("symbolic link"), std::string::npos) << log.lines()[0].text;
}

TEST_F(AnalyticsTest, ANewEngineStartsTheServiceAfresh) {
  Analytics::Configure({folder.string()});
  Analytics::Start("k", "c");
  // The service is reached through static calls, so its state outlives any one engine.
  // Constructing another engine, with no call on it, has to clear both the started flag and the
  // log path.
  engine::Engine next;
  EXPECT_FALSE(Analytics::started());
  EXPECT_EQ(Analytics::logPath(), "");
}

}  // namespace
