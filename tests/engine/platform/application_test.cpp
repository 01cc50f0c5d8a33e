/*
 * Exercises opening web addresses in an external browser, finding the streaming assets, and
 * loading and playing sounds. The fixture puts the browser command back after each test, because
 * the command is shared static state that the tests replace with harmless or missing programs.
 * Refusals and failures are checked twice, by the returned value and by the lines a
 * ScopedLogCapture collected while it was alive. Opens are limited by elapsed time, so tests that
 * open more than once step the world's clock between asks.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/audio_source.h"
#include "support/test_world.h"

using engine::Application;

namespace {

class PlatformApplication : public TestWorld {
 protected:
  // Runs even when an ASSERT leaves a test early, so a substitute command cannot leak into the
  // next test.
  ~PlatformApplication() override { Application::SetBrowserCommand("xdg-open"); }
};

TEST_F(PlatformApplication, OpenURLRefusesAnythingButWebAddresses) {
  Application::SetBrowserCommand("/nonexistent/never-run");  // nothing may be started below
  const std::string refused[] = {"",
                                 "ftp://example.com/",
                                 "file:///etc/passwd",
                                 "javascript:alert(1)",
                                 "http://",
                                 "https//example.com",
                                 "mailto:a@b.c",
                                 "example.com",
                                 "https://example.com/a b",
                                 "https://example.com/\n--flag",
                                 "https://example.com/\ninfo: opened https://forged.example/",
                                 "-https://example.com",
                                 "https://example.com/" + std::string(Application::kMaxAddressBytes, 'a')};
  for (const std::string& url : refused) {
    engine::ScopedLogCapture log;
    EXPECT_FALSE(Application::OpenURL(url)) << url;
    ASSERT_EQ(log.lines().size(), 1u) << url;
    // An address that got past the check would fail with "could not start" instead, so the wording
    // tells a refusal from a failed launch.
    EXPECT_NE(log.lines()[0].text.find("refused"), std::string::npos) << url;
    // One of the addresses carries a line break followed by text that looks like a success line;
    // written raw, it would forge a log entry.
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos) << "one line, whatever the address holds";
  }
  // These are only classified, not opened. The scheme matches in either case, and shell characters
  // such as $( ) are allowed in an address.
  for (const char* url : {"http://example.com", "HTTPS://example.com/privacy?x=1&y=$(id)"})
    EXPECT_TRUE(Application::IsWebAddress(url)) << url;
}

TEST_F(PlatformApplication, OpenURLStartsTheBrowserDirectlyAndReportsFailure) {
  // `true` stands in for the browser: started with the address as its argument, it exits at once.
  Application::SetBrowserCommand("true");
  const std::string marker = testing::TempDir() + "shell-ran";
  // ${IFS} stands where a space would be, since an address with a space is refused. A shell
  // expanding this text would run touch and create the marker file.
  EXPECT_TRUE(Application::OpenURL("https://example.com/privacy;$(touch${IFS}" + marker + ")"));
  EXPECT_FALSE(std::filesystem::exists(marker));  // no shell ever saw the address
  // Without this wait the limit would refuse the next address before the missing browser was even
  // tried.
  StepSeconds(1.1f);                              // past the limit between opens
  Application::SetBrowserCommand("/nonexistent/browser");
  engine::ScopedLogCapture log;
  EXPECT_FALSE(Application::OpenURL("https://example.com/"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("could not start"), std::string::npos);
}

TEST_F(PlatformApplication, OpenURLOpensAtMostOneAddressASecondAndLogsItShort) {
  Application::SetBrowserCommand("true");
  // 20 bytes of prefix and 8000 of padding give the 8020 that the shortened log line must report.
  const std::string longUrl = "https://example.com/" + std::string(8000, 'a');
  // (quarter seconds since the last ask, opened): a refusal does not put the next open off.
  const std::pair<int, bool> asks[] = {{0, true}, {1, false}, {2, false}, {1, true}, {2, false}, {3, true}, {0, false}};
  // In quarters since the start the asks fall at 0, 1, 3, 4, 6, 9 and 9, and those at 0, 4 and 9
  // open. If a refusal restarted the wait, the ask at 4 would come only one quarter after the
  // refusal at 3 and fail.
  for (const auto& [quarters, opens] : asks) {
    // A quarter is exact in binary, so four steps add up to one second with no rounding to blur
    // the limit.
    Step(quarters, 0.25f);
    SCOPED_TRACE(engine::Time::realtimeSinceStartup());
    engine::ScopedLogCapture log;
    EXPECT_EQ(Application::OpenURL(longUrl), opens);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(line.rfind(opens ? "opened https://example.com/aaa" : "OpenURL refused \"https://example.com/aaa", 0), 0u)
        << line;
    EXPECT_NE(line.find("...(8020 bytes)"), std::string::npos) << line.substr(0, 300);
    EXPECT_LT(line.size(), 400u);
  }
  // An address that is not one costs nothing: the next real one opens.
  Step(4, 0.25f);
  // A full second has passed since the last ask, so if the open below were refused, only this
  // address could have used up the turn.
  EXPECT_FALSE(Application::OpenURL("ftp://example.com/"));
  EXPECT_TRUE(Application::OpenURL("https://example.com/"));
}

TEST_F(PlatformApplication, StreamingAssetsHoldTheBakedAnimationBundle) {
  EXPECT_TRUE(std::filesystem::exists(Application::streamingAssetsPath() + "/AssetBundle/animationtexture"))
      << Application::streamingAssetsPath();
}

TEST_F(PlatformApplication, AudioVolumeIsASwitchThatStaysInRange) {
  engine::AudioSource::SetOutputEnabled(false);  // silent: the test must not need a device
  auto& src = engine.CreateObject("Music").AddComponent<engine::AudioSource>();
  src.clip = engine::AudioClip::Ambience();
  src.loop = true;
  src.Play();
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(src.volume(), 1.0f);
  src.SetVolume(0);
  EXPECT_EQ(src.volume(), 0.0f);
  // Values beyond either end are clamped, not rejected: 3 becomes 1 and -1 becomes 0.
  src.SetVolume(3);
  EXPECT_EQ(src.volume(), 1.0f);
  src.SetVolume(-1);
  EXPECT_EQ(src.volume(), 0.0f);
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
  const auto join = engine::AudioClip::Join();
  EXPECT_GT(join->length(), 0.05f);
  EXPECT_LT(join->length(), 0.5f);
  EXPECT_FLOAT_EQ(engine::AudioClip::Ambience()->length(), 4.0f);
}

TEST_F(PlatformApplication, AMissingSoundFileLogsAndGivesNothing) {
  engine::ScopedLogCapture log;
  EXPECT_EQ(engine::AudioClip::LoadWav("/nonexistent/join.wav"), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PlatformApplication, SoundsAreReadOnlyFromRegularFilesNeverWaitingOnAFifo) {
  // The process id keeps test runs that share a temporary folder apart.
  const auto dir = std::filesystem::path(testing::TempDir()) / ("odd_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // no writer: a blocking open would never return
  std::ofstream(dir / "garbage.wav") << "RIFF but not really";
  struct Case {
    std::string path;
    // Only the start is compared, so the reason that follows "could not be read: " is left open.
    std::string line;  // the start of the log line
  };
  const Case cases[] = {
      {fifo, "sound " + fifo + " is a FIFO"},
      {dir.string(), "sound " + dir.string() + " is a directory"},
      {(dir / "garbage.wav").string(), "sound " + (dir / "garbage.wav").string() + " could not be read: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    engine::ScopedLogCapture log;
    EXPECT_EQ(engine::AudioClip::LoadWav(c.path), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.rfind(c.line, 0), 0u) << log.lines()[0].text;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(PlatformApplication, AWavFileIsReadMixedToMonoAndMadeClipsKeepTheirLengthAndRange) {
  // 16-bit stereo at 8 kHz, three frames: left and right average into one channel.
  const std::int16_t pcm[] = {16384, 0, -32768, -32768, 0, 8192};
  std::string wav = "RIFF";
  // Appends the lowest byte first, as WAV requires; the cast to char keeps just the low eight bits
  // of each shifted value.
  auto u32 = [&wav](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&wav](std::uint16_t v) {
    wav += static_cast<char>(v & 0xff);
    wav += static_cast<char>(v >> 8);
  };
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus 12 bytes of samples.
  u32(36 + sizeof pcm);
  wav += "WAVEfmt ";
  // In order: chunk size, PCM format, two channels, sample rate, bytes per second, bytes per
  // frame, bits per sample. The comma operator runs left to right, so the fields land in this
  // order.
  u32(16), u16(1), u16(2), u32(8000), u32(8000 * 4), u16(4), u16(16);
  wav += "data";
  u32(sizeof pcm);
  wav.append(reinterpret_cast<const char*>(pcm), sizeof pcm);
  const std::string path = testing::TempDir() + "/stereo_" + std::to_string(::getpid()) + ".wav";
  std::ofstream(path, std::ios::binary) << wav;
  const auto clip = engine::AudioClip::LoadWav(path);
  // Removed before the checks so that a failed ASSERT leaves no file behind; the clip must already
  // hold its samples.
  std::filesystem::remove(path);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sampleRate, 8000);
  ASSERT_EQ(clip->samples().size(), 3u);
  // (16384 + 0) / 2 is 8192, and 8192 / 32768 is 0.25. The second frame averages to -32768, which
  // is exactly -1, and the third to 4096, which is 0.125.
  EXPECT_FLOAT_EQ(clip->samples()[0], 0.25f);
  EXPECT_FLOAT_EQ(clip->samples()[1], -1.0f);
  EXPECT_FLOAT_EQ(clip->samples()[2], 0.125f);

  for (const auto& made : {engine::AudioClip::Ambience(), engine::AudioClip::Join(), engine::AudioClip::Takeover(),
                           engine::AudioClip::Kill(), engine::AudioClip::Caught(), engine::AudioClip::Lead(),
                           engine::AudioClip::Milestone()}) {
    SCOPED_TRACE(made->name);
    const std::vector<float>& s = made->samples();
    ASSERT_EQ(s.size(), made->frameCount());
    EXPECT_FLOAT_EQ(made->length(), static_cast<float>(s.size()) / made->sampleRate);
    // Comparing addresses shows that a second call returns the same vector, not a newly made one.
    EXPECT_EQ(&made->samples(), &s) << "made once";
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.05f) << "not silence";
    EXPECT_LE(loudest, 1.0f);
  }
}

}  // namespace
