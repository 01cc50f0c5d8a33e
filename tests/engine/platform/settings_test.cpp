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

// Points the THRONG_SETTINGS variable at a file of the test's choosing and puts the process back
// afterwards. The tests that load a file follow one order: set the variable, call Reload to drop
// the cached settings, open a ScopedLogCapture, then call Get, which does the reading and logs any
// complaint. A capture opened after the first Get would miss those lines. Standard error is
// silenced meanwhile, which does not affect the captures.
class SettingsFile : public ::testing::Test {
 protected:
  SettingsFile() { engine::Log::SetStderr(false); }
  // This runs even when an ASSERT ends a test early. The variable is removed before Reload, so the
  // next Get in the process reads the usual file and not a leftover of this test.
  ~SettingsFile() override {
    unsetenv("THRONG_SETTINGS");
    Settings::Reload();
    engine::Log::SetStderr(true);
  }
  std::string Write(const std::string& text) {
    const auto path = std::filesystem::path(testing::TempDir()) / "throng_settings_test.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned. The file name is fixed, and each call replaces what the last
    // one wrote.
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
    // A null text stands for a missing file, so the path names one that Write does not create.
    const std::string path = c.text ? Write(c.text) : std::string(testing::TempDir()) + "/no_such_settings.json";
    SCOPED_TRACE(c.what);
    setenv("THRONG_SETTINGS", path.c_str(), 1);
    Settings::Reload();
    engine::ScopedLogCapture log;
    EXPECT_EQ(Settings::Get().privacyPolicyUrl, c.url) << c.what;
    // The second Get must answer from memory. If it read again, the "no file" case would log a
    // second line and the count below would fail.
    EXPECT_EQ(Settings::Get().privacyPolicyUrl, c.url) << c.what << ": read once";
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.what;
  }
}

// The address comes before the deep value and is valid by itself, yet the default must win: a file
// that is refused is refused whole, not used up to the point of failure.
TEST_F(SettingsFile, AFileNestedDeeperThanAnyOfOursGivesTheDefaultsWithOneLine) {
  std::string deep = R"({"privacyPolicyUrl": "https://pub.example/p", "x": )";
  // Each round adds five bytes and the closing braces one more, about 600,000 bytes in all. That
  // has to stay within kMaxFileBytes, or the size would be the reason logged instead of the
  // nesting.
  for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
  // Every brace is closed, so the text is well-formed JSON and its depth is the only ground for
  // refusing it.
  deep += "1" + std::string(100000, '}') + "}";
  setenv("THRONG_SETTINGS", Write(deep).c_str(), 1);
  Settings::Reload();
  engine::ScopedLogCapture log;
  EXPECT_EQ(Settings::Get().privacyPolicyUrl, Settings::kDefaultPrivacyPolicyUrl);
  // An ASSERT, because the next line indexes the first entry and an empty log would be read out of
  // bounds.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("nest deeper than 64 levels"), std::string::npos) << log.lines()[0].text;
}

TEST_F(SettingsFile, APathThatIsNoSmallRegularFileIsRefusedAtOnceNamingThePathAndWhy) {
  // The process id keeps test processes running side by side out of each other's directory, where
  // mkfifo would fail on a name that already exists.
  const auto dir = std::filesystem::path(testing::TempDir()) / ("settings_odd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: a blocking read would freeze the game
  // Leading blanks are legal in JSON, so this would parse as an empty object. Only its size, just
  // over the limit, can get it refused.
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
    // The whole line is compared, so rewording the message in the settings code means changing it
    // here too.
    EXPECT_EQ(log.lines()[0].text, "settings file " + path + " " + why + ": using the defaults");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsFile, AParseErrorSaysWhereAndEscapesTheBytesItQuotes) {
  engine::ScopedLogCapture log;
  // The bad word carries an escape character and a byte that is not valid UTF-8, both of which
  // could upset a terminal if the message repeated them raw. Parse is called directly, so
  // "test.json" is just the name shown in the message.
  const Settings s = Settings::Parse(std::string("{\"privacyPolicyUrl\": tru\x1b\xff}"), "test.json");
  EXPECT_EQ(s.privacyPolicyUrl, Settings::kDefaultPrivacyPolicyUrl);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0].text;
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix. The column itself is left open.
  EXPECT_EQ(line.rfind("settings test.json are not a JSON object (line 1, column ", 0), 0u) << line;
  // The loop variable is unsigned so that a byte such as 0xff counts as 255 and not as a negative
  // number. The range admits printable ASCII only, which also rules out a line break inside the
  // message.
  for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
}

TEST_F(SettingsFile, TheShippedFileIsFoundBesideTheProgramAndHoldsTheDocumentedDefaults) {
  Settings::Reload();
  engine::ScopedLogCapture log;
  // A missing file would give the same defaults, so its presence is settled first. Otherwise the
  // comparisons below would say nothing about the shipped file.
  ASSERT_TRUE(std::filesystem::exists(Settings::path())) << Settings::path();
  EXPECT_EQ(Settings::Get().privacyPolicyUrl, Settings::kDefaultPrivacyPolicyUrl);
  const Settings defaults;
  EXPECT_EQ(Settings::Get().backend, defaults.backend);
  EXPECT_EQ(Settings::Get().backendServerUrl, defaults.backendServerUrl);
  EXPECT_EQ(Settings::Get().backendApplicationId, defaults.backendApplicationId);
  EXPECT_EQ(Settings::Get().backendRestKey, defaults.backendRestKey);
  EXPECT_EQ(Settings::Get().backendConnectTimeoutSeconds, defaults.backendConnectTimeoutSeconds);
  EXPECT_EQ(Settings::Get().backendTimeoutSeconds, defaults.backendTimeoutSeconds);
  EXPECT_EQ(Settings::Get().backendMaxAnswerBytes, defaults.backendMaxAnswerBytes);
  EXPECT_EQ(Settings::Get().backendRecordsFile, defaults.backendRecordsFile);
  // No promotion feed is shipped: a new player's first run fetches nothing.
  for (const std::string& feed : Settings::Get().promoFeedUrls) EXPECT_EQ(feed, "");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFile, BackendKeysKeepTheirDefaultOnABadValueAndNeverLogTheKey) {
  struct Case {
    const char* what;
    const char* text;
    std::string Settings::*field;  // the text field to check, or null
    const char* expected;
    int logLines;
  };
  const Case cases[] = {
      {"parse", R"({"backend": "parse"})", &Settings::backend, "parse", 0},
      {"an unknown back end", R"({"backend": "mongo"})", &Settings::backend, "embedded", 1},
      {"a server", R"({"backendServerUrl": "https://api.pub.example/parse"})", &Settings::backendServerUrl,
       "https://api.pub.example/parse", 0},
      {"a server that is no web address", R"({"backendServerUrl": "ftp://x/parse"})", &Settings::backendServerUrl,
       Settings::kDefaultBackendServerUrl, 1},
      {"a key", R"({"backendRestKey": "s3cret"})", &Settings::backendRestKey, "s3cret", 0},
      {"a key that is no text", R"({"backendRestKey": ["s3cret"]})", &Settings::backendRestKey, "", 1},
      {"an application id as a number", R"({"backendApplicationId": 5})", &Settings::backendApplicationId, "throng", 1},
  };
  for (const Case& c : cases) {
    setenv("THRONG_SETTINGS", Write(c.text).c_str(), 1);
    Settings::Reload();
    engine::ScopedLogCapture log;
    EXPECT_EQ(Settings::Get().*c.field, c.expected) << c.what;
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.what;
    // The case that matters is the key given as a list: it must log a complaint, and that line may
    // not quote the value it refuses.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
  }
  struct Number {
    const char* text;
    double connect, total;
    long long cap;
    int logLines;
  };
  // The two bad rows spoil all three keys at once and expect three lines, so each key is judged by
  // itself and one failure does not hide the next. They cover zero, a number written as text, a
  // negative, and values too large or too small, and each falls back to 5, 15 and 1048576.
  const Number numbers[] = {
      {R"({"backendConnectTimeoutSeconds": 0.5, "backendTimeoutSeconds": 2, "backendMaxAnswerBytes": 4096})", 0.5, 2,
       4096, 0},
      {R"({"backendConnectTimeoutSeconds": 0, "backendTimeoutSeconds": "2", "backendMaxAnswerBytes": 1e12})", 5, 15,
       1 << 20, 3},
      {R"({"backendConnectTimeoutSeconds": -1, "backendTimeoutSeconds": 601, "backendMaxAnswerBytes": 1023})", 5, 15,
       1 << 20, 3},
  };
  for (const Number& n : numbers) {
    setenv("THRONG_SETTINGS", Write(n.text).c_str(), 1);
    Settings::Reload();
    engine::ScopedLogCapture log;
    EXPECT_DOUBLE_EQ(Settings::Get().backendConnectTimeoutSeconds, n.connect) << n.text;
    EXPECT_DOUBLE_EQ(Settings::Get().backendTimeoutSeconds, n.total) << n.text;
    EXPECT_EQ(Settings::Get().backendMaxAnswerBytes, n.cap) << n.text;
    EXPECT_EQ(static_cast<int>(log.lines().size()), n.logLines) << n.text;
  }
}

}  // namespace
