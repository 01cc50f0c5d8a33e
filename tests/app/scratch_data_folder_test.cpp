// Simulated matches play in a data folder of their own: what they save lands there, the
// player's folder is left as it was, and theirs is gone when they are.
#include "app/scratch_data_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/player_prefs.h"
#include "support/scoped_env.h"

namespace {

TEST(ScratchDataFolderTest, MatchesSaveInTheirOwnFolderAndLeaveThePlayersAlone) {
  const std::filesystem::path player = std::filesystem::temp_directory_path() / "throng-scratch-player";
  // Removed first because the test ends by checking that this folder doesn't exist; one left by an
  // earlier run would fail it.
  std::filesystem::remove_all(player);
  const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "throng-scratch-tmp";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  ScopedEnv home("THRONG_DATA_DIR", player.c_str());
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  // Drops the preferences that earlier tests left in memory, so the ones in use belong to the
  // folder just set.
  engine::PlayerPrefs::Reload();
  std::string scratchPath;
  {
    const ScratchDataFolder folder;
    ASSERT_FALSE(folder.path().empty()) << folder.error();
    scratchPath = folder.path();
    EXPECT_EQ(std::filesystem::path(scratchPath).parent_path(), tmp);
    // The redirection works through the environment variable, so the save below goes to the
    // scratch folder without being told a path.
    EXPECT_EQ(std::getenv("THRONG_DATA_DIR"), scratchPath);
    engine::PlayerPrefs::SetInt("BestScore", 432);
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(scratchPath) / "prefs"));
  }
  EXPECT_FALSE(std::filesystem::exists(scratchPath));
  // Not even an empty folder was created for the player.
  EXPECT_FALSE(std::filesystem::exists(player));
  EXPECT_EQ(std::getenv("THRONG_DATA_DIR"), player.string());
  // The player's own preferences are read again, without the scratch score.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("BestScore"));
  std::filesystem::remove_all(tmp);
}

TEST(ScratchDataFolderTest, AFolderWhoseOwnerIsGoneIsRemovedAtTheNextBatch) {
  namespace fs = std::filesystem;
  // The process number in the name keeps two test runs on one machine from clearing each other's
  // folders.
  const fs::path tmp = fs::temp_directory_path() / ("throng-scratch-owners-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  // The parent process is sure to be running, which makes its number a live owner other than this
  // test itself.
  const std::string live = "throng-scratch-" + std::to_string(getppid()) + "-abc123";
  // The number 999999999 lies above the highest process number Linux gives out, so its owner can't
  // exist. The call to c_str gives all three list entries one type, as a braced list in a
  // range-for needs.
  for (const std::string name : {"throng-scratch-999999999-abc123", live.c_str(), "throng-scratch-abc123"}) {
    fs::create_directories(tmp / name / "navmesh");
    std::ofstream(tmp / name / "prefs") << "throng-prefs 1\n";
  }
  // A link named like a dead owner's folder is not followed: what it points to stays whole.
  fs::create_directories(tmp / "elsewhere");
  std::ofstream(tmp / "elsewhere" / "keep") << "x";
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "throng-scratch-999999998-link");
  {
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    const ScratchDataFolder folder;
    ASSERT_FALSE(folder.path().empty()) << folder.error();
    // A search from the back that may only match at position 0 is a test for a prefix; the rest of
    // the name is left open.
    EXPECT_EQ(fs::path(folder.path()).filename().string().rfind("throng-scratch-" + std::to_string(getpid()) + "-", 0),
              0u)
        << folder.path() << ": the owner is in the name";
    EXPECT_FALSE(fs::exists(tmp / "throng-scratch-999999999-abc123"));
    EXPECT_TRUE(fs::exists(tmp / live)) << "its owner is alive";
    EXPECT_TRUE(fs::exists(tmp / "throng-scratch-abc123")) << "no owner named: not ours to judge";
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "keep"));
  }
  fs::remove_all(tmp);
}

TEST(ScratchDataFolderTest, NoPlaceForTheFolderIsAReason) {
  // No folder can be made under /proc, not even by root, so this fails the same way for whoever
  // runs the test.
  ScopedEnv tmpdir("TMPDIR", "/proc/no-such-place");
  const ScratchDataFolder folder;
  // An empty path is the sign of failure, and the error names the path that was tried.
  EXPECT_TRUE(folder.path().empty());
  EXPECT_NE(folder.error().find("/proc/no-such-place/throng-scratch-"), std::string::npos) << folder.error();
}

}  // namespace
