// Pictures from files: only regular files are read, and a bad one costs one log line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace {

TEST(RenderTexture, PicturesAreReadOnlyFromRegularFilesNeverWaitingOnAFifo) {
  engine::Log::SetStderr(false);
  const auto dir = std::filesystem::path(testing::TempDir()) / ("odd_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo").string(), garbage = (dir / "garbage.png").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // no writer: a blocking open would never return
  std::ofstream(garbage) << "not a picture";
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "picture " + fifo + " is a FIFO"},
      {dir.string(), "picture " + dir.string() + " is a directory"},
      {garbage, "picture " + garbage + " could not be decoded (13 bytes)"},
  };
  for (const auto& [path, line] : cases) {
    SCOPED_TRACE(path);
    engine::ScopedLogCapture log;
    EXPECT_EQ(engine::Texture::LoadFromFile(path), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.rfind(line, 0), 0u) << log.lines()[0].text;
  }
  std::filesystem::remove_all(dir);
  engine::Log::SetStderr(true);
}

}  // namespace
