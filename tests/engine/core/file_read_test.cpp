// Reading small outside files: only regular files, never more than the cap, never blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/file_read.h"

using engine::FileReadStatus;

namespace {

// Runs ReadSmallFile with a 16-byte cap over a folder holding one entry of each kind, plus a name
// that is absent. The fixture makes the folder before the test and removes it afterwards, even
// when an assertion ends the test early. A table then pairs each name with the expected status,
// text and reason.
class CoreFileRead : public ::testing::Test {
 protected:
  CoreFileRead() {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = std::filesystem::path(testing::TempDir()) / ("file_read_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~CoreFileRead() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(CoreFileRead, ReadsOnlyRegularFilesWithinTheCapAndSaysWhyNot) {
  // The explicit length keeps the embedded zero byte, which would otherwise end the string at
  // "ab".
  std::ofstream(dir / "small", std::ios::binary) << std::string("ab\0c", 4);
  std::ofstream(dir / "at_cap", std::ios::binary) << std::string(16, 'x');
  std::ofstream(dir / "over_cap", std::ios::binary) << std::string(17, 'x');
  std::ofstream(dir / "empty", std::ios::binary);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: a blocking open would never return
  std::filesystem::create_directory(dir / "folder");
  // The link points to itself, so resolving it can never finish and the open fails.
  std::filesystem::create_symlink("loop", dir / "loop");
  struct Case {
    const char* name;
    FileReadStatus status;
    std::string text;    // when read
    std::string reason;  // when not
  };
  const Case cases[] = {
      {"small", FileReadStatus::Ok, std::string("ab\0c", 4), ""},
      {"at_cap", FileReadStatus::Ok, std::string(16, 'x'), ""},
      {"empty", FileReadStatus::Ok, "", ""},
      {"over_cap", FileReadStatus::Failed, "", "is larger than 16 bytes"},
      {"fifo", FileReadStatus::Failed, "", "is a FIFO"},
      {"folder", FileReadStatus::Failed, "", "is a directory"},
      {"loop", FileReadStatus::Failed, "", "could not be opened (Too many levels of symbolic links)"},
      {"missing", FileReadStatus::Missing, "", "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand so that a failed read must clear the output, not just leave it alone.
    std::string out = "left over";
    const engine::FileReadResult r = engine::ReadSmallFile((dir / c.name).string(), 16, out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(r.reason, c.reason);
  }
}

}  // namespace
