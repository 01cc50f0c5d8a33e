// The settings file: what each kind of file gives, and the shipped file agreeing with the code.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/test_world.h"

using engine::Settings;

namespace {

class SettingsFile : public ::testing::Test {
 protected:
  SettingsFile() { engine::Log::SetStderr(false); }
  ~SettingsFile() override {
    unsetenv("THRONG_SETTINGS");
    Settings::Reload();
    engine::Log::SetStderr(true);
  }
  std::string Write(const std::string& text) {
    const auto path = std::filesystem::path(testing::TempDir()) / "throng_settings_test.json";
    std::ofstream(path) << text;
    return path.string();
  }
};

TEST_F(SettingsFile, BadFilesAndBadValuesGiveTheDefaultWithOneLogLine) {
  struct Case {
    const char* what;
    const char* text;  // null: no file at all
    const char* url;
    int logLines;
  };
  const Case cases[] = {
      {"a good file", R"({"privacyPolicyUrl": "https://pub.example/p"})", "https://pub.example/p", 0},
      {"unknown keys are left alone", R"({"other": 1, "privacyPolicyUrl": "http://a.example"})", "http://a.example", 0},
      {"no key", "{}", Settings::kDefaultPrivacyPolicyUrl, 0},
      {"no file", nullptr, Settings::kDefaultPrivacyPolicyUrl, 1},
      {"not JSON", "privacyPolicyUrl = x", Settings::kDefaultPrivacyPolicyUrl, 1},
      {"not an object", R"(["https://pub.example/p"])", Settings::kDefaultPrivacyPolicyUrl, 1},
      {"not a web address", R"({"privacyPolicyUrl": "file:///etc/passwd"})", Settings::kDefaultPrivacyPolicyUrl, 1},
      {"not a string", R"({"privacyPolicyUrl": 7})", Settings::kDefaultPrivacyPolicyUrl, 1},
  };
  for (const Case& c : cases) {
    const std::string path = c.text ? Write(c.text) : std::string(testing::TempDir()) + "/no_such_settings.json";
    setenv("THRONG_SETTINGS", path.c_str(), 1);
    Settings::Reload();
    engine::ScopedLogCapture log;
    EXPECT_EQ(Settings::Get().privacyPolicyUrl, c.url) << c.what;
    EXPECT_EQ(Settings::Get().privacyPolicyUrl, c.url) << c.what << ": read once";
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.what;
  }
}

TEST_F(SettingsFile, APathThatIsNoSmallRegularFileIsRefusedAtOnceNamingThePathAndWhy) {
  const auto dir = std::filesystem::path(testing::TempDir()) / ("settings_odd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: a blocking read would freeze the game
  std::ofstream(dir / "huge") << std::string(Settings::kMaxFileBytes + 1, ' ') << "{}";
  const std::pair<std::string, std::string> cases[] = {
      {dir.string(), "is a directory"},
      {(dir / "fifo").string(), "is a FIFO"},
      {(dir / "huge").string(), "is larger than " + std::to_string(Settings::kMaxFileBytes) + " bytes"},
  };
  for (const auto& [path, why] : cases) {
    setenv("THRONG_SETTINGS", path.c_str(), 1);
    Settings::Reload();
    engine::ScopedLogCapture log;
    EXPECT_EQ(Settings::Get().privacyPolicyUrl, Settings::kDefaultPrivacyPolicyUrl);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "settings file " + path + " " + why + ": using the defaults");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsFile, AParseErrorSaysWhereAndEscapesTheBytesItQuotes) {
  engine::ScopedLogCapture log;
  const Settings s = Settings::Parse(std::string("{\"privacyPolicyUrl\": tru\x1b\xff}"), "test.json");
  EXPECT_EQ(s.privacyPolicyUrl, Settings::kDefaultPrivacyPolicyUrl);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0].text;
  EXPECT_EQ(line.rfind("settings test.json are not a JSON object (line 1, column ", 0), 0u) << line;
  for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
}

TEST_F(SettingsFile, TheShippedFileIsFoundBesideTheProgramAndHoldsTheDocumentedDefaults) {
  Settings::Reload();
  engine::ScopedLogCapture log;
  ASSERT_TRUE(std::filesystem::exists(Settings::path())) << Settings::path();
  EXPECT_EQ(Settings::Get().privacyPolicyUrl, Settings::kDefaultPrivacyPolicyUrl);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
