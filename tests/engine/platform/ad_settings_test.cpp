// The ads and store keys of the settings: each good value is taken, each bad one keeps its
// default with one log line naming the key, and the shipped file holds the documented defaults.
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/test_world.h"

using engine::Settings;

namespace {

// Runs short JSON texts through Settings::Parse and compares the field read back, and the number
// of captured log lines, with what a table row expects. Rows hold a single key, so a logged line
// can be tied to it. Two further tests check that a refused value leaves its neighbours alone, and
// that the loaded settings equal a default-constructed Settings.
struct Case {
  const char* json;  // the whole settings text
  // Returns text whatever the field's type, so strings and numbers share one table; it must read
  // the same key the JSON sets.
  std::function<std::string(const Settings&)> read;
  std::string expected;
  // 0 for a value that is taken, 1 for one that is refused; nonzero also turns on the check of the
  // key's name.
  int logLines;
};

// Expected and actual numbers both pass through here, so they compare as text with six decimals:
// 0.9 becomes "0.900000" on either side.
std::string Num(double v) { return std::to_string(v); }

TEST(AdSettings, EachKeyTakesAGoodValueAndKeepsItsDefaultOnABadOne) {
  // An application id needs 16 digits, a tilde and 10 digits; the rows refuse a slash, 15 digits,
  // 11 digits and a bare number.
  const auto app = [](const Settings& s) { return s.adApplicationId; };
  // Unit ids take a slash where application ids take a tilde, so swapping the two kinds is caught.
  const auto inter = [](const Settings& s) { return s.adInterstitialUnitId; };
  const auto video = [](const Settings& s) { return s.adRewardedVideoUnitId; };
  const auto banner = [](const Settings& s) { return s.adBannerUnitId; };
  // Both ends, 0 and 1, are accepted. Outside them the value is not clamped: 1.5 gives the default
  // 0.9, not 1.
  const auto fill = [](const Settings& s) { return Num(s.adFillRate); };
  const auto delay = [](const Settings& s) { return Num(s.adLoadDelaySeconds); };
  const auto message = [](const Settings& s) { return s.adFailureMessage; };
  // Zero is a legal countdown, while true is not converted to 1 but refused, leaving 3.
  const auto countdown = [](const Settings& s) { return Num(s.adCountdownSeconds); };
  // A bare host name only: a path, a port or a leading dot is refused.
  const auto host = [](const Settings& s) { return s.storeWebHost; };
  // Dot-separated parts, none empty and none starting with a digit; digits and underscores are
  // fine later in a part, as in game_2.
  const auto package = [](const Settings& s) { return s.packageId; };
  // Takes 24 lowercase hex digits; uppercase, 23 digits or a letter g is refused.
  const auto key = [](const Settings& s) { return s.analyticsAppKey; };
  const auto channel = [](const Settings& s) { return s.analyticsChannel; };
  const auto consoleApp = [](const Settings& s) { return s.consoleAdApplicationId; };
  const auto consoleVideo = [](const Settings& s) { return s.consoleRewardedVideoUnitId; };
  // Exactly seven digits in a JSON string; 3456789 without quotes is refused even though its
  // digits fit.
  const auto gameId = [](const Settings& s) { return s.adsServiceGameId; };
  const Case cases[] = {
      {R"({"analyticsAppKey": "0123456789abcdef01234567"})", key, "0123456789abcdef01234567", 0},
      {R"({"analyticsAppKey": "0123456789ABCDEF01234567"})", key, Settings::kDefaultAnalyticsAppKey, 1},
      {R"({"analyticsAppKey": "0123456789abcdef0123456"})", key, Settings::kDefaultAnalyticsAppKey, 1},
      {R"({"analyticsAppKey": "0123456789abcdefg1234567"})", key, Settings::kDefaultAnalyticsAppKey, 1},
      {R"({"analyticsChannel": "GooglePlay"})", channel, "GooglePlay", 0},
      {R"({"analyticsChannel": ""})", channel, "Android", 1},
      {R"({"consoleAdApplicationId": "ca-app-pub-1234567890123456~1234567890"})", consoleApp,
       "ca-app-pub-1234567890123456~1234567890", 0},
      {R"({"consoleAdApplicationId": "ca-app-pub-1234567890123456/1234567890"})", consoleApp,
       Settings::kDefaultConsoleAdApplicationId, 1},
      {R"({"consoleRewardedVideoUnitId": "ca-app-pub-1234567890123456/1234567890"})", consoleVideo,
       "ca-app-pub-1234567890123456/1234567890", 0},
      {R"({"consoleRewardedVideoUnitId": "ca-app-pub-1234567890123456~1234567890"})", consoleVideo,
       Settings::kDefaultConsoleRewardedVideoUnitId, 1},
      {R"({"adsServiceGameId": "3456789"})", gameId, "3456789", 0},
      {R"({"adsServiceGameId": "345678"})", gameId, "1000001", 1},
      {R"({"adsServiceGameId": "34567890"})", gameId, "1000001", 1},
      {R"({"adsServiceGameId": 3456789})", gameId, "1000001", 1},
      {R"({"adApplicationId": "ca-app-pub-1234567890123456~1234567890"})", app,
       "ca-app-pub-1234567890123456~1234567890", 0},
      {R"({"adApplicationId": "ca-app-pub-1234567890123456/1234567890"})", app, Settings::kDefaultAdApplicationId, 1},
      {R"({"adApplicationId": "ca-app-pub-123456789012345~1234567890"})", app, Settings::kDefaultAdApplicationId, 1},
      {R"({"adApplicationId": "ca-app-pub-1234567890123456~12345678901"})", app, Settings::kDefaultAdApplicationId, 1},
      {R"({"adApplicationId": 12})", app, Settings::kDefaultAdApplicationId, 1},
      {R"({"adInterstitialUnitId": "ca-app-pub-1234567890123456/0000000009"})", inter,
       "ca-app-pub-1234567890123456/0000000009", 0},
      {R"({"adInterstitialUnitId": "ca-app-pub-1234567890123456~0000000009"})", inter,
       Settings::kDefaultAdInterstitialUnitId, 1},
      {R"({"adRewardedVideoUnitId": "ca-app-pub-12345678901234x6/0000000009"})", video,
       Settings::kDefaultAdRewardedVideoUnitId, 1},
      {R"({"adBannerUnitId": "xa-app-pub-1234567890123456/0000000009"})", banner, Settings::kDefaultAdBannerUnitId, 1},
      {R"({"adFillRate": 0})", fill, Num(0), 0},
      {R"({"adFillRate": 1})", fill, Num(1), 0},
      {R"({"adFillRate": 1.5})", fill, Num(0.9), 1},
      {R"({"adFillRate": -0.1})", fill, Num(0.9), 1},
      {R"({"adFillRate": "half"})", fill, Num(0.9), 1},
      {R"({"adLoadDelaySeconds": 0.25})", delay, Num(0.25), 0},
      {R"({"adLoadDelaySeconds": 31})", delay, Num(1.5), 1},
      {R"({"adFailureMessage": "Network error"})", message, "Network error", 0},
      {R"({"adFailureMessage": ""})", message, Settings::kDefaultAdFailureMessage, 1},
      {R"({"adFailureMessage": "two\nlines"})", message, Settings::kDefaultAdFailureMessage, 1},
      {R"({"adCountdownSeconds": 0})", countdown, Num(0), 0},
      {R"({"adCountdownSeconds": true})", countdown, Num(3), 1},
      {R"({"storeWebHost": "store.example.org"})", host, "store.example.org", 0},
      {R"({"storeWebHost": "evil.example/path"})", host, Settings::kDefaultStoreWebHost, 1},
      {R"({"storeWebHost": "host.example:8080"})", host, Settings::kDefaultStoreWebHost, 1},
      {R"({"storeWebHost": ".example"})", host, Settings::kDefaultStoreWebHost, 1},
      {R"({"packageId": "com.example.game_2"})", package, "com.example.game_2", 0},
      {R"({"packageId": "com..example"})", package, Settings::kDefaultPackageId, 1},
      {R"({"packageId": "com.2example"})", package, Settings::kDefaultPackageId, 1},
      {R"({"packageId": "com.example&x=1"})", package, Settings::kDefaultPackageId, 1},
      {R"({"packageId": "com.example."})", package, Settings::kDefaultPackageId, 1},
  };
  for (const Case& c : cases) {
    // Opened before Parse so its lines are caught, and anew for each row so that counts start from
    // zero.
    engine::ScopedLogCapture log;
    const Settings s = Settings::Parse(c.json, "t.json");
    EXPECT_EQ(c.read(s), c.expected) << c.json;
    // ASSERT rather than EXPECT, because lines()[0] is read below and must exist; a wrong count
    // therefore ends the test and skips the remaining rows.
    ASSERT_EQ(static_cast<int>(log.lines().size()), c.logLines) << c.json;
    if (c.logLines) {
      // The line names the key that was refused.
      const std::string json = c.json;
      // Rows start with a brace and a quote, so the name begins at index 2 and runs to the next
      // quote. For adFillRate that quote is at 12, giving length 10. A space after the brace would
      // break this. The local also hides the reader of the same name.
      const std::string key = json.substr(2, json.find('"', 2) - 2);
      EXPECT_NE(log.lines()[0].text.find(key), std::string::npos) << log.lines()[0].text;
    }
  }
}

TEST(AdSettings, ABadValueCostsOnlyItsOwnKey) {
  engine::ScopedLogCapture log;
  // The bad value comes first, which shows that parsing carries on past it to the later keys.
  const Settings s =
      Settings::Parse(R"({"adFillRate": 7, "adLoadDelaySeconds": 0.5, "packageId": "com.a.b"})", "t.json");
  EXPECT_DOUBLE_EQ(s.adFillRate, 0.9);
  EXPECT_DOUBLE_EQ(s.adLoadDelaySeconds, 0.5);
  EXPECT_EQ(s.packageId, "com.a.b");
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AdSettings, TheShippedFileHoldsTheDocumentedDefaults) {
  Settings::Reload();
  engine::ScopedLogCapture log;
  const Settings shipped = Settings::Get();
  // Built without parsing, so it holds the defaults from the code; changing one there means
  // changing the shipped file too.
  const Settings defaults;
  EXPECT_EQ(shipped.adApplicationId, defaults.adApplicationId);
  EXPECT_EQ(shipped.adInterstitialUnitId, defaults.adInterstitialUnitId);
  EXPECT_EQ(shipped.adRewardedVideoUnitId, defaults.adRewardedVideoUnitId);
  EXPECT_EQ(shipped.adBannerUnitId, defaults.adBannerUnitId);
  EXPECT_DOUBLE_EQ(shipped.adFillRate, defaults.adFillRate);
  EXPECT_DOUBLE_EQ(shipped.adLoadDelaySeconds, defaults.adLoadDelaySeconds);
  EXPECT_EQ(shipped.adFailureMessage, defaults.adFailureMessage);
  EXPECT_DOUBLE_EQ(shipped.adCountdownSeconds, defaults.adCountdownSeconds);
  EXPECT_EQ(shipped.storeWebHost, defaults.storeWebHost);
  EXPECT_EQ(shipped.packageId, defaults.packageId);
  EXPECT_EQ(shipped.analyticsAppKey, defaults.analyticsAppKey);
  EXPECT_EQ(shipped.analyticsChannel, defaults.analyticsChannel);
  EXPECT_EQ(shipped.consoleAdApplicationId, defaults.consoleAdApplicationId);
  EXPECT_EQ(shipped.consoleRewardedVideoUnitId, defaults.consoleRewardedVideoUnitId);
  EXPECT_EQ(shipped.adsServiceGameId, defaults.adsServiceGameId);
  // A refused value would fall back to its default and still pass the comparisons above; only a
  // log line would reveal it.
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
