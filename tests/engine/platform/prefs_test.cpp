#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "support/test_world.h"

using engine::PlayerPrefs;

namespace {

/// Points the data folder at a fresh temporary directory for each test.
class PlatformPrefs : public ::testing::Test {
 protected:
  PlatformPrefs() {
    engine::Log::SetStderr(false);
    dir = std::filesystem::path(testing::TempDir()) / ("prefs_" + std::to_string(::getpid()) + "_" +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    setenv("THRONG_DATA_DIR", dir.c_str(), 1);
    PlayerPrefs::Reload();
  }
  ~PlatformPrefs() override {
    unsetenv("THRONG_DATA_DIR");
    PlayerPrefs::Reload();
    std::filesystem::remove_all(dir);
    engine::Log::SetStderr(true);
  }
  std::string FileText() const {
    std::ifstream in(dir / "prefs");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
};

TEST_F(PlatformPrefs, ValuesSurviveAReloadFromDisk) {
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayerIndexMat"));
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat", 7), 7);
  PlayerPrefs::SetInt("PlayerIndexMat", 9);
  PlayerPrefs::SetInt("save", -1);
  PlayerPrefs::Reload();  // as a new run would
  EXPECT_TRUE(PlayerPrefs::HasKey("PlayerIndexMat"));
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat", 7), 9);
  EXPECT_EQ(PlayerPrefs::GetInt("save"), -1);
  EXPECT_EQ(PlayerPrefs::path(), (dir / "prefs").string());
  PlayerPrefs::DeleteKey("save");
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("save"));
}

TEST_F(PlatformPrefs, ADamagedFileGivesTheDefaultsWithOneLogLine) {
  const char* damaged[] = {"garbage", "throng-prefs 1\nPlayerIndexMat\t12x\n", "throng-prefs 1\nno tab here\n",
                           "throng-prefs 1\nsave\t99999999999999\n", "throng-prefs 2\nsave\t1\n"};
  for (const char* text : damaged) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "prefs", std::ios::trunc) << text;
    PlayerPrefs::Reload();
    engine::ScopedLogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("save", 3), 3) << text;
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat", 4), 4);
    EXPECT_EQ(log.lines().size(), 1u) << text;
  }
  PlayerPrefs::SetInt("save", 1);  // and the next write repairs it
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("save"), 1);
}

TEST_F(PlatformPrefs, WritesReplaceTheFileWholeAndLeaveNoTemporaryFiles) {
  PlayerPrefs::SetInt("a", 1);
  struct stat before {};
  ASSERT_EQ(stat((dir / "prefs").c_str(), &before), 0);
  PlayerPrefs::SetInt("a", 2);
  struct stat after {};
  ASSERT_EQ(stat((dir / "prefs").c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // renamed into place, never rewritten in place
  EXPECT_EQ(FileText(), "throng-prefs 1\na\t2\n");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(PlatformPrefs, SettingAnUnchangedValueDoesNotWrite) {
  PlayerPrefs::SetInt("PlayerIndexMat", 5);
  struct stat first {};
  stat((dir / "prefs").c_str(), &first);
  PlayerPrefs::SetInt("PlayerIndexMat", 5);
  struct stat second {};
  stat((dir / "prefs").c_str(), &second);
  EXPECT_EQ(first.st_ino, second.st_ino);
}

TEST_F(PlatformPrefs, KeysThatCannotBeStoredAreRefused) {
  engine::ScopedLogCapture log;
  PlayerPrefs::SetInt("", 1);
  PlayerPrefs::SetInt("two\tparts", 1);
  PlayerPrefs::SetInt("line\nbreak", 1);
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs"));
}

TEST_F(PlatformPrefs, TheDataFolderFollowsTheEnvironment) {
  EXPECT_EQ(engine::Application::persistentDataPath(), dir.string());
  unsetenv("THRONG_DATA_DIR");
  setenv("XDG_DATA_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(engine::Application::persistentDataPath(), "/tmp/xdg-here/throng");
  unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(engine::Application::persistentDataPath(), std::string(home) + "/.local/share/throng");
  }
}

}  // namespace
