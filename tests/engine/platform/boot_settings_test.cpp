// The boot and promotion keys of the settings: each good value is taken, each bad one keeps its
// default with one log line; "network": "off" says there is no network whatever the device has.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "support/scoped_env.h"
#include "support/test_world.h"

using engine::Settings;

namespace {

// Parses one small JSON text per case and reads back the single field it concerns. A wrong type, a
// value out of range or a malformed entry must leave the default in place and cost exactly one log
// line; a good value costs none.
TEST(BootSettings, EachKeyTakesAGoodValueAndKeepsItsDefaultOnABadOne) {
  const Settings defaults;
  // Fields of different types are compared as text, so expected numbers go through this same
  // conversion to get the same number of decimals.
  const auto num = [](double v) { return std::to_string(v); };
  const auto network = [](const Settings& s) { return s.network; };
  const auto wait = [&](const Settings& s) { return num(s.bootWaitSeconds); };
  const auto game = [](const Settings& s) { return s.videoAdsGameId; };
  const auto channel = [](const Settings& s) { return std::to_string(s.promoChannel); };
  // Reads the third address, the one that varies between the feed cases. When it is bad or the
  // list is too short, the default must show here.
  const auto url2 = [](const Settings& s) { return s.promoFeedUrls[2]; };
  const auto name4 = [](const Settings& s) { return s.promoChannelNames[4]; };
  const auto feedCap = [](const Settings& s) { return std::to_string(s.promoFeedMaxBytes); };
  const auto timeout = [&](const Settings& s) { return num(s.promoTimeoutSeconds); };
  // The readers are held as std::function because some of the lambdas capture num and so cannot
  // become plain function pointers.
  const struct {
    const char* json;
    std::function<std::string(const Settings&)> read;
    std::string expected;
    int logLines;
  } cases[] = {
      {R"({"network": "off"})", network, "off", 0},
      {R"({"network": "wifi"})", network, "auto", 1},
      {R"({"bootWaitSeconds": 0})", wait, num(0), 0},
      {R"({"bootWaitSeconds": 31})", wait, num(defaults.bootWaitSeconds), 1},
      {R"({"videoAdsGameId": "54321"})", game, "54321", 0},
      {R"({"videoAdsGameId": "5432"})", game, defaults.videoAdsGameId, 1},
      {R"({"videoAdsGameId": "5432x"})", game, defaults.videoAdsGameId, 1},
      {R"({"promoChannel": 4})", channel, "4", 0},
      {R"({"promoChannel": 5})", channel, "0", 1},
      {R"({"promoChannel": 1.5})", channel, "0", 1},
      {R"({"promoFeedUrls": ["http://a/1.xml", "http://a/2.xml", "http://127.0.0.1:8000/f.xml", "http://a/4.xml", "http://a/5.xml"]})",
       url2, "http://127.0.0.1:8000/f.xml", 0},
      {R"({"promoFeedUrls": ["http://a/1.xml", "http://a/2.xml", "file:///etc/passwd", "http://a/4.xml", "http://a/5.xml"]})",
       url2, defaults.promoFeedUrls[2], 1},
      {R"({"promoFeedUrls": ["http://a/1.xml"]})", url2, defaults.promoFeedUrls[2], 1},
      // An empty address is no feed at all.
      {R"({"promoFeedUrls": ["http://a/1.xml", "http://a/2.xml", "", "http://a/4.xml", "http://a/5.xml"]})", url2, "",
       0},
      {R"({"promoChannelNames": ["a", "b", "c", "d", "Fifth"]})", name4, "Fifth", 0},
      {R"({"promoChannelNames": "Fifth"})", name4, defaults.promoChannelNames[4], 1},
      {R"({"promoFeedMaxBytes": 4096})", feedCap, "4096", 0},
      {R"({"promoFeedMaxBytes": 10})", feedCap, std::to_string(defaults.promoFeedMaxBytes), 1},
      {R"({"promoTimeoutSeconds": 0.5})", timeout, num(0.5), 0},
      {R"({"promoTimeoutSeconds": 0})", timeout, num(defaults.promoTimeoutSeconds), 1},
  };
  // The bad values log on purpose; this keeps those lines off the test output while the captures
  // still count them.
  engine::Log::SetStderr(false);
  for (const auto& c : cases) {
    // A new capture per case, so the count covers one parse alone.
    engine::ScopedLogCapture log;
    const Settings s = Settings::Parse(c.json, "test");
    EXPECT_EQ(c.read(s), c.expected) << c.json;
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.json;
  }
  engine::Log::SetStderr(true);
}

TEST(BootSettings, NetworkOffMeansNoNetworkWhateverTheInterfacesSay) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "throng-network-off.json";
  std::ofstream(file) << R"({"network": "off"})";
  // Must be set before Reload, so that the settings are read from this file.
  ScopedEnv env("THRONG_SETTINGS", file.c_str());
  Settings::Reload();
  // A force left by an earlier test would hide what the setting does.
  engine::Network::ClearForce();
  EXPECT_FALSE(engine::Network::IsAvailable());
  // A force outranks the setting in both directions: the network counts as available here although
  // the file still says "off".
  engine::Network::Force(true);
  EXPECT_TRUE(engine::Network::IsAvailable());
  engine::Network::Force(false);
  EXPECT_FALSE(engine::Network::IsAvailable());
  Settings::Reload();
  std::filesystem::remove(file);
}

}  // namespace
