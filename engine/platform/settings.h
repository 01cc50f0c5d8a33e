// The app's settings: the addresses and ids that belong to the publisher rather than to the
// code, read from one JSON file. Every key has a default here, so a missing or damaged file, or
// a bad value, costs one log line and leaves the app working with the defaults.
//
// The file is THRONG_SETTINGS when set, else config/settings.json beside the executable (or
// beside its parent folder, for programs built in a subfolder such as the tests).
// config/README.md lists the keys.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct Settings {
  static constexpr const char* kDefaultPrivacyPolicyUrl = "https://throng.example/privacy";
  /// A settings file larger than this is refused unread: it cannot be ours.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  /// The publisher's privacy-policy page, opened from the main menu. Only http or https.
  std::string privacyPolicyUrl = kDefaultPrivacyPolicyUrl;

  // --- ads and the store page. The ids are the ad network's: an application id
  // "ca-app-pub-" + 16 digits + "~" + 10 digits, unit ids with "/" in place of "~".
  static constexpr const char* kDefaultAdApplicationId = "ca-app-pub-0000000000000000~0000000000";
  static constexpr const char* kDefaultAdInterstitialUnitId = "ca-app-pub-0000000000000000/0000000001";
  static constexpr const char* kDefaultAdRewardedVideoUnitId = "ca-app-pub-0000000000000000/0000000002";
  static constexpr const char* kDefaultAdBannerUnitId = "ca-app-pub-0000000000000000/0000000003";
  static constexpr const char* kDefaultAdFailureMessage = "No fill";
  static constexpr const char* kDefaultStoreWebHost = "apps.throng.example";
  static constexpr const char* kDefaultPackageId = "example.throng";
  std::string adApplicationId = kDefaultAdApplicationId;
  std::string adInterstitialUnitId = kDefaultAdInterstitialUnitId;
  std::string adRewardedVideoUnitId = kDefaultAdRewardedVideoUnitId;
  std::string adBannerUnitId = kDefaultAdBannerUnitId;
  /// The simulated ad network: the share of loads that get an ad [0, 1], the seconds a load
  /// takes [0, 30], the message a failed load carries, the seconds before a shown ad may be
  /// closed [0, 30].
  double adFillRate = 0.9;
  double adLoadDelaySeconds = 1.5;
  std::string adFailureMessage = kDefaultAdFailureMessage;
  double adCountdownSeconds = 3.0;
  /// Host of the store's web page (https://HOST/store/apps/details?id=PACKAGE), and the
  /// package id the store jump opens until the remote configuration names one.
  std::string storeWebHost = kDefaultStoreWebHost;
  std::string packageId = kDefaultPackageId;

  /// Whether `id` has the ad network's form: "ca-app-pub-", 16 digits, `separator`, 10 digits.
  static bool IsAdId(const std::string& id, char separator);

  // --- analytics, the ad test console and the second ads service.
  /// The analytics service's application key (24 lowercase hexadecimal characters) and channel.
  static constexpr const char* kDefaultAnalyticsAppKey = "00000000000000000000a11c";
  std::string analyticsAppKey = kDefaultAnalyticsAppKey;
  std::string analyticsChannel = "Android";
  /// The ad test console's own application id and rewarded-video unit id (its banner and
  /// interstitial use the ad manager's).
  static constexpr const char* kDefaultConsoleAdApplicationId = "ca-app-pub-0000000000000000~0000000009";
  static constexpr const char* kDefaultConsoleRewardedVideoUnitId = "ca-app-pub-0000000000000000/0000000009";
  std::string consoleAdApplicationId = kDefaultConsoleAdApplicationId;
  std::string consoleRewardedVideoUnitId = kDefaultConsoleRewardedVideoUnitId;
  /// The second ads service's game id: 7 digits.
  std::string adsServiceGameId = "1000001";

  // The backend client: the embedded records file, or a Parse server over REST.
  static constexpr const char* kDefaultBackendServerUrl = "http://127.0.0.1:1337/parse";
  /// "embedded" (the records file shipped in config/, no server) or "parse".
  std::string backend = "embedded";
  /// The Parse server's address up to its mount path. Only http or https.
  std::string backendServerUrl = kDefaultBackendServerUrl;
  std::string backendApplicationId = "throng";
  /// The REST API key: a secret, never logged.
  std::string backendRestKey;
  double backendConnectTimeoutSeconds = 5.0;
  double backendTimeoutSeconds = 15.0;
  /// The longest answer (and embedded records file) accepted.
  long long backendMaxAnswerBytes = 1 << 20;
  /// The embedded back end's records; "" for config/backend_records.json beside the program.
  std::string backendRecordsFile;

  // --- boot and the promotion feed.
  /// "auto": the device's interfaces decide whether there is a network; "off": there is none
  /// (tests and offline play).
  std::string network = "auto";
  /// Seconds the boot scene waits before the game scene when there is a network [0, 30].
  double bootWaitSeconds = 2.0;
  /// The second ads service's game id: five digits.
  std::string videoAdsGameId = "10000";
  /// The publisher's channels and the feed each one reads; `promoChannel` picks one [0, 4].
  static constexpr int kPromoChannels = 5;
  std::string promoChannelNames[kPromoChannels] = {"Throng", "Arcade", "Puzzle", "Casual", "Sports"};
  /// Each channel's feed; "" (the shipped value) is no promotion feed, and nothing is fetched.
  std::string promoFeedUrls[kPromoChannels];
  int promoChannel = 0;
  /// Downloads of the feed and of its pictures: caps and timeouts.
  long long promoFeedMaxBytes = 64 << 10;
  long long promoPictureMaxBytes = 2 << 20;
  double promoConnectTimeoutSeconds = 5.0;
  double promoTimeoutSeconds = 15.0;

  // --- promotion: what the feed's pictures may cost.
  /// Bytes that the decoded promotion pictures may hold together (4 a pixel); a picture that
  /// would pass it is not shown [1 MB, 1 GB].
  long long promoPictureBudgetBytes = 64ll << 20;

  // --- end: how a match's end is shown.
  /// Seconds the verdict of a match's end shows over the stopped match before the end's ads,
  /// the rating panel and the result panel [0, 10]; 0 shows them as the match stops.
  double resultBeforeAdsSeconds = 1.5;

  // --- feedback: what the player hears and sees as the match goes.
  /// Sound at the first start; the menu's sound button then keeps the player's own choice.
  bool sound = true;
  /// Joins closer together than this add up into one rising "+N" [0.1, 5].
  double feedbackStreakSeconds = 0.8;
  /// The join pop plays at most this often [1, 30].
  double feedbackPopsPerSecond = 8.0;
  /// How far a kill shakes the drawn view, in world units [0, 2]; 0: no shake.
  double feedbackShake = 0.35;
  /// Sizes of the player's crowd that show a banner the first time they are reached: 1 to 8
  /// increasing whole numbers from 2 to 100000.
  std::vector<int> feedbackMilestones = {25, 50, 100, 200};
  // --- readable: how the match reads for every player.
  /// The groups' looks in the colour-blind-safe palette at the first start; the menu's palette
  /// button then keeps the player's own choice.
  bool colourSafePalette = false;

  // --- ads: retries of failed loads, shows that fail, the second ads service's fill and skips.
  /// Seconds before a failed ad load is tried again [0.1, 600]; each failure in a row doubles
  /// the wait, up to adRetryMaxSeconds [0.1, 3600] (never below the first); a fill starts over.
  double adRetryFirstSeconds = 2.0;
  double adRetryMaxSeconds = 64.0;
  /// The simulated ad network: the share of shows of a loaded ad that fail [0, 1].
  double adShowFailRate = 0.0;
  /// The second ads service: the share of shows that get an ad (the others fail) [0, 1], and the
  /// share of those the viewer skips [0, 1].
  double videoAdsFillRate = 1.0;
  double videoAdsSkipRate = 0.0;

  /// The settings in use: the file is read on the first call.
  static const Settings& Get();
  /// Reads the file again on the next Get (after THRONG_SETTINGS changed, in tests).
  static void Reload();
  /// The file Get reads.
  static std::string path();
  /// Parses settings text; `source` names it in the log line a bad text or value gets.
  static Settings Parse(const std::string& text, const std::string& source);
  /// Reads a settings file: the defaults, with one log line, when it is missing, damaged, not a
  /// regular file or larger than kMaxFileBytes.
  static Settings Load(const std::string& file);

  // --- rivals: the computer leaders' numbers, one set per difficulty, and the crowd's.
  enum class Difficulty { Easy = 0, Normal = 1, Hard = 2 };
  static constexpr int kDifficulties = 3;
  /// What a difficulty sets, at normal's numbers. Distances in metres, speeds in metres per
  /// second.
  struct Rivals {
    double leaderSpeed = 4.5;
    double leaderAcceleration = 10;
    /// The computer leader's touch circle; with a person's, it decides how near a goal
    /// must be to count as reached (a leader must be able to touch what it has reached).
    double leaderTouchRadius = 2.5;
    /// A person's touch circle, neutral or member.
    double memberTouchRadius = 0.55;
    /// The scanner's resting radius, and its full size as a multiple of it.
    double scannerRadius = 2;
    int scannerScanArea = 5;
    /// Seconds after its start during which a computer leader neither takes people nor dies.
    double leaderGraceSeconds = 5;
  };
  /// The code's numbers for `d`, before any file.
  static Rivals Preset(Difficulty d);
  /// "easy", "normal", "hard".
  static const char* DifficultyName(Difficulty d);
  /// The difficulty a match is played at until the player picks one.
  Difficulty difficulty = Difficulty::Normal;
  /// Each difficulty's numbers: its preset, with the file's keys over it.
  Rivals rivalPresets[kDifficulties] = {Preset(Difficulty::Easy), Preset(Difficulty::Normal), Preset(Difficulty::Hard)};
  const Rivals& rivals(Difficulty d) const { return rivalPresets[static_cast<int>(d)]; }
  /// The crowd, the same at every difficulty: the people at the start of a match in the
  /// default city, the cap on people started, and the people each of the two spawn schedules
  /// asks for every half second.
  struct Crowd {
    int startingPeople = 100;
    int peopleLimit = 500;
    double peopleRefillPerTick = 1;
  };
  Crowd crowd;
};

}  // namespace engine
