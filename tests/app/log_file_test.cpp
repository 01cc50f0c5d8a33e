// The --log file: each line is in the file the moment it is logged, not when the run ends.
#include "app/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"

namespace {

// Logs through the engine while a LogFile is open and reads the file back by its path after each
// line, so text still held in a buffer would be noticed. Text gives an empty string for an empty
// file and for one that cannot be opened.
std::string Text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogFile, EachLineIsInTheFileAsSoonAsItIsLogged) {
  const auto path = std::filesystem::path(testing::TempDir()) / ("log_file_" + std::to_string(getpid()) + ".log");
  // Old content shows whether Open empties the file.
  std::ofstream(path) << "an earlier run's lines\n";
  engine::Log::SetStderr(false);
  {
    LogFile file;
    std::string why;
    ASSERT_TRUE(file.Open(path.string(), why)) << why;
    EXPECT_EQ(Text(path), "") << "an earlier run's lines stay";
    engine::Log::Warning("first");
    const std::string once = Text(path);
    EXPECT_NE(once.find("] warning: first\n"), std::string::npos) << once;
    engine::Log::Info("second");
    const std::string twice = Text(path);
    EXPECT_EQ(twice.rfind(once, 0), 0u) << twice;
    // Searches from the end of the earlier text, so only what was added since can match.
    EXPECT_NE(twice.find("] info: second\n", once.size()), std::string::npos) << twice;
    EXPECT_FALSE(file.failed());
  }
  // The LogFile's scope has ended, so this line must not reach the file.
  engine::Log::Info("after the file was closed");
  EXPECT_EQ(Text(path).find("after"), std::string::npos);
  engine::Log::SetStderr(true);
  std::filesystem::remove(path);
}

TEST(LogFile, ANameThatIsNoRegularFileIsRefused) {
  std::string why;
  LogFile file;
  EXPECT_FALSE(file.Open("/dev/null", why));
  EXPECT_EQ(why, "is a device");
}

}  // namespace
