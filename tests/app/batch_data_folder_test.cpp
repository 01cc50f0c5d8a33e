// A batch plays in a data folder of its own: what its matches save lands there, the player's
// folder is left as it was, and the batch's folder is gone when the batch is.
#include "app/batch_data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/player_prefs.h"
#include "support/scoped_env.h"

namespace {

TEST(BatchDataFolderTest, TheBatchSavesInItsOwnFolderAndLeavesThePlayersAlone) {
  const std::filesystem::path player = std::filesystem::temp_directory_path() / "throng-batch-player";
  std::filesystem::remove_all(player);
  const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "throng-batch-tmp";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  ScopedEnv home("THRONG_DATA_DIR", player.c_str());
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  engine::PlayerPrefs::Reload();
  std::string batchPath;
  {
    const BatchDataFolder folder;
    ASSERT_FALSE(folder.path().empty()) << folder.error();
    batchPath = folder.path();
    EXPECT_EQ(std::filesystem::path(batchPath).parent_path(), tmp);
    EXPECT_EQ(std::getenv("THRONG_DATA_DIR"), batchPath);
    engine::PlayerPrefs::SetInt("BestScore", 432);
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(batchPath) / "prefs"));
  }
  EXPECT_FALSE(std::filesystem::exists(batchPath));
  EXPECT_FALSE(std::filesystem::exists(player));
  EXPECT_EQ(std::getenv("THRONG_DATA_DIR"), player.string());
  // The player's own preferences are read again, without the batch's score.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("BestScore"));
  std::filesystem::remove_all(tmp);
}

TEST(BatchDataFolderTest, NoPlaceForTheFolderStopsTheBatchWithAReason) {
  ScopedEnv tmpdir("TMPDIR", "/proc/no-such-place");
  const BatchDataFolder folder;
  EXPECT_TRUE(folder.path().empty());
  EXPECT_NE(folder.error().find("/proc/no-such-place/throng-batch-"), std::string::npos) << folder.error();
}

}  // namespace
