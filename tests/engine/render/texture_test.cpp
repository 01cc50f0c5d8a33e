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
  // The process id keeps runs side by side apart; mkfifo below fails if its path already exists.
  const auto dir = std::filesystem::path(testing::TempDir()) / ("odd_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo").string(), garbage = (dir / "garbage.png").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // no writer: a blocking open would never return
  // The temporary stream closes at the end of this statement, so all 13 characters are in the file
  // before it is read.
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
    // rfind from position 0 can match only at the start, so this is a prefix test and the log line
    // may go on after the expected words.
    EXPECT_EQ(log.lines()[0].text.rfind(line, 0), 0u) << log.lines()[0].text;
  }
  std::filesystem::remove_all(dir);
  engine::Log::SetStderr(true);
}

}  // namespace

namespace {

// A 1 x 1 PNG whose header then claims `width` x `height` (stb reads the header unchecked).
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                   0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
                                   0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
                                   0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // Width goes to bytes 16 to 19 and height to bytes 20 to 23, highest byte first: 4097 is 0x1001
  // and becomes 00 00 10 01. The pixel data stays that of the 1 x 1 picture.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  return png;
}

TEST(RenderTexture, APictureClaimingMorePixelsThanTheCapIsRefusedUndecoded) {
  engine::Log::SetStderr(false);
  {
    engine::ScopedLogCapture log;
    // The control case: the patched bytes still load when the claimed size is true, so the
    // refusals below come from the size alone.
    const auto small = engine::Texture::LoadFromMemory(PngClaiming(1, 1), "small");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 1);
    EXPECT_TRUE(log.lines().empty());
  }
  // A few dozen bytes that would otherwise ask for gigabytes of pixels.
  for (const auto& [w, h] : {std::pair<std::uint32_t, std::uint32_t>{20000, 10000}, {4097, 4096}, {1u << 20, 64}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::ScopedLogCapture log;
    // 4097 x 4096 is one column more than 4096 x 4096, and 1048576 x 64 is only 64 rows high yet
    // makes 67108864 pixels, so a limit on one side alone would not do.
    EXPECT_EQ(engine::Texture::LoadFromMemory(PngClaiming(w, h), "bomb"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // The word tells a refusal by size from a failure to decode, which also returns null.
    EXPECT_NE(log.lines()[0].text.find("refused"), std::string::npos);
  }
  engine::Log::SetStderr(true);
}

}  // namespace
