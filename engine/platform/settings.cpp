/*
 * Turns a JSON settings file into one Settings object in which a missing or bad value leaves its
 * default standing. Get fills a process-wide cache on first use: path picks the file, Load reads
 * it, and Parse hands the document to one function per group of keys, all writing into the same
 * Settings. Problems end in a log line and a usable object instead of an error for the caller.
 * Order matters for the rivals: per-difficulty numbers are read before top-level ones, which
 * override them. Reload empties the cache, so the next Get starts again from path.
 */
#include "engine/platform/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/json_nesting.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace engine {
namespace {

// Empty until the first Get and again after Reload. Being a function-local static, it is built on
// first use, so code that asks during static initialisation still finds it constructed.
std::optional<Settings>& Loaded() {
  static std::optional<Settings> s;
  return s;
}

// Follows the Linux link to the running binary, so the result does not depend on where the program
// was started from. If the link cannot be read, the current folder stands in. The error_code
// overloads report failure through ec instead of throwing.
std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

/// Reads one key of the ads block: a value that is missing keeps the default, a bad one keeps
/// it with one log line.
struct KeyReader {
  // Both members are references, so a reader must not outlive the document and source name it was
  // made from; the parsing functions make their own on the stack.
  const nlohmann::json& doc;
  const std::string& source;

  // Leaves out untouched unless the value is a string that passes valid, so out must already hold
  // the default. That kept value is printed in the log line, so a secret must not be read through
  // here.
  void Text(const char* key, std::string& out, bool (*valid)(const std::string&), const char* what) const {
    const auto it = doc.find(key);
    if (it == doc.end()) return;
    // The type test comes first because get<std::string>() throws on any other JSON type, and
    // Parse catches exceptions only around the parser itself.
    if (it->is_string() && valid(it->get<std::string>())) out = it->get<std::string>();
    else Log::Warning("settings " + source + ": " + key + " must be " + what + "; using " + out);
  }
  // Both ends of the range are allowed. Integers and fractions are accepted alike, so 1 and 1.0
  // read the same; a number in quotes is refused.
  void Number(const char* key, double& out, double lo, double hi) const {
    const auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_number() && it->get<double>() >= lo && it->get<double>() <= hi) out = it->get<double>();
    else
      Log::Warning("settings " + source + ": " + key + " must be a number from " + Plain(lo) + " to " + Plain(hi) +
                   "; using " + Plain(out));
  }
  // std::to_string writes six decimals, which are trimmed for the log: 0.05 gives "0.050000", then
  // "0.05"; 30 gives "30.000000", then "30." and finally "30". Trimming stops at the point, so the
  // zero that belongs to 30 survives.
  static std::string Plain(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
};

// The one-argument form is what KeyReader::Text takes as its check. The separator alone tells the
// two kinds of id apart, so a unit id pasted into an application id key is refused.
bool IsAppId(const std::string& s) { return Settings::IsAdId(s, '~'); }
bool IsUnitId(const std::string& s) { return Settings::IsAdId(s, '/'); }
bool IsShortText(const std::string& s) {
  // The limit counts bytes, so text in UTF-8 with multi-byte characters reaches it with fewer than
  // 200 characters.
  if (s.empty() || s.size() > 200) return false;
  // Unsigned char matters here: as a signed char, a UTF-8 byte of 0x80 or above would be negative,
  // compare below 0x20 and be refused as a control character.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}
/// A host name: letters, digits, dots and hyphens, nothing that could carry a path or a port.
bool IsHostName(const std::string& s) {
  if (s.empty() || s.size() > 253 || s.front() == '.' || s.front() == '-' || s.back() == '.') return false;
  // The character set does the work: "shop.example.com" passes, while "shop.example.com:80" stops
  // at the colon and "shop.example.com/x" at the slash.
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  return true;
}
/// A package id: dot-separated words of letters, digits and underscores, each starting with a letter.
bool IsPackageId(const std::string& s) {
  if (s.empty() || s.size() > 200) return false;
  // True at the start and just after a dot, when a letter must follow. "com.example" ends with it
  // false and passes; "com..example" fails at the second dot, "com.2d" at the digit, and "com." at
  // the end, where a word is still awaited.
  bool wordStart = true;
  for (unsigned char c : s) {
    if (c == '.') {
      if (wordStart) return false;
      wordStart = true;
    } else if (wordStart ? std::isalpha(c) : (std::isalnum(c) || c == '_')) {
      wordStart = false;
    } else {
      return false;
    }
  }
  return !wordStart;
}

// Checks the exact length as well as the characters, so leading zeros count and nothing is
// converted to a number that could overflow.
bool IsDigits(const std::string& s, std::size_t n) {
  if (s.size() != n) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}
bool IsAnalyticsKey(const std::string& s) {
  if (s.size() != 24) return false;
  // Uppercase A to F is refused, not folded to lowercase.
  for (unsigned char c : s)
    if (!std::isdigit(c) && (c < 'a' || c > 'f')) return false;
  return true;
}

void ParseAds(const nlohmann::json& doc, const std::string& source, Settings& s) {
  const KeyReader r{doc, source};
  const char* appForm = "an ad application id (ca-app-pub-, 16 digits, ~, 10 digits)";
  const char* unitForm = "an ad unit id (ca-app-pub-, 16 digits, /, 10 digits)";
  r.Text("adApplicationId", s.adApplicationId, IsAppId, appForm);
  r.Text("adInterstitialUnitId", s.adInterstitialUnitId, IsUnitId, unitForm);
  r.Text("adRewardedVideoUnitId", s.adRewardedVideoUnitId, IsUnitId, unitForm);
  r.Text("adBannerUnitId", s.adBannerUnitId, IsUnitId, unitForm);
  r.Number("adFillRate", s.adFillRate, 0, 1);
  r.Number("adLoadDelaySeconds", s.adLoadDelaySeconds, 0, 30);
  r.Text("adFailureMessage", s.adFailureMessage, IsShortText, "a line of 1 to 200 characters");
  r.Number("adCountdownSeconds", s.adCountdownSeconds, 0, 30);
  r.Text("storeWebHost", s.storeWebHost, IsHostName, "a host name");
  r.Text("packageId", s.packageId, IsPackageId, "a package id such as com.example.game");
  r.Text("analyticsAppKey", s.analyticsAppKey, IsAnalyticsKey, "24 lowercase hexadecimal characters");
  r.Text("analyticsChannel", s.analyticsChannel, IsShortText, "a line of 1 to 200 characters");
  r.Text("consoleAdApplicationId", s.consoleAdApplicationId, IsAppId, appForm);
  r.Text("consoleRewardedVideoUnitId", s.consoleRewardedVideoUnitId, IsUnitId, unitForm);
  // IsDigits needs a length, so a lambda without captures wraps it; only such a lambda converts to
  // the plain function pointer that Text expects.
  r.Text(
      "adsServiceGameId", s.adsServiceGameId, [](const std::string& v) { return IsDigits(v, 7); }, "7 digits");
}

// The backend keys: each bad value keeps its default, with one log line.
void ReadBackendSettings(const nlohmann::json& doc, const std::string& source, Settings& s) {
  // Shared by the helpers below so that their log lines have one form; kept arrives already
  // formatted as text.
  const auto bad = [&](const char* key, const std::string& rule, const std::string& kept) {
    Log::Warning("settings " + source + ": " + key + " must be " + rule + "; using " + kept);
  };
  // Like KeyReader::Text, but accept may be any callable, and an empty kept value is logged as a
  // pair of quotes so that the line does not end in nothing.
  const auto text = [&](const char* key, std::string& out, const char* rule, auto accept) {
    const auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_string() && accept(it->get<std::string>())) out = it->get<std::string>();
    else bad(key, rule, out.empty() ? "\"\"" : out);
  };
  // A number in [low, high], or the kept value (with a log line) for anything else.
  const auto number = [&](const char* key, double kept, double low, double high) {
    // Returns the value instead of writing it, so callers can assign without a condition: a
    // missing or refused key gives back kept, which is the field's own current value.
    const auto it = doc.find(key);
    if (it == doc.end()) return kept;
    if (it->is_number() && it->get<double>() >= low && it->get<double>() <= high) return it->get<double>();
    bad(key, "a number from " + nlohmann::json(low).dump() + " to " + nlohmann::json(high).dump(),
        nlohmann::json(kept).dump());
    return kept;
  };
  // Used where the content is not restricted; text still insists that the value is a JSON string.
  const auto any = [](const std::string&) { return true; };
  text("backend", s.backend, "\"embedded\" or \"parse\"",
       [](const std::string& v) { return v == "embedded" || v == "parse"; });
  text("backendServerUrl", s.backendServerUrl, "an http or https address", &Application::IsWebAddress);
  text("backendApplicationId", s.backendApplicationId, "text", any);
  // The key is a secret: a bad value is reported without it.
  if (const auto it = doc.find("backendRestKey"); it != doc.end()) {
    // Read apart from the text helper because that one prints the value it keeps, which for this
    // key must stay out of the log.
    if (it->is_string()) s.backendRestKey = it->get<std::string>();
    else bad("backendRestKey", "text", "no key");
  }
  s.backendConnectTimeoutSeconds = number("backendConnectTimeoutSeconds", s.backendConnectTimeoutSeconds, 0.05, 120);
  s.backendTimeoutSeconds = number("backendTimeoutSeconds", s.backendTimeoutSeconds, 0.05, 600);
  // The field is a long long but the helper works in double, so a fraction is cut off: 2048.7
  // becomes 2048. The upper bound, 64 << 20, is 67108864, which a double holds exactly.
  s.backendMaxAnswerBytes = static_cast<long long>(
      number("backendMaxAnswerBytes", static_cast<double>(s.backendMaxAnswerBytes), 1024, 64 << 20));
  text("backendRecordsFile", s.backendRecordsFile, "text", any);
}

// The boot and promotion keys: each bad value keeps its default, with one log line.
void ParseBoot(const nlohmann::json& doc, const std::string& source, Settings& s) {
  const KeyReader r{doc, source};
  r.Text(
      "network", s.network, [](const std::string& v) { return v == "auto" || v == "off"; }, "\"auto\" or \"off\"");
  r.Number("bootWaitSeconds", s.bootWaitSeconds, 0, 30);
  r.Text(
      "videoAdsGameId", s.videoAdsGameId,
      [](const std::string& v) {
        return v.size() == 5 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
      },
      "five digits");
  // Reads a fixed-length list all or nothing: the whole array is checked before the first element
  // is copied, so one bad entry leaves all the defaults and never a mixture.
  const auto list = [&](const char* key, std::string(&out)[Settings::kPromoChannels], bool (*valid)(const std::string&),
                        const char* what) {
    const auto it = doc.find(key);
    if (it == doc.end()) return;
    bool ok = it->is_array() && it->size() == Settings::kPromoChannels;
    // ok is part of the loop condition, so a value that is not an array of the right size is never
    // indexed, and checking ends at the first bad element.
    for (std::size_t i = 0; ok && i < it->size(); ++i) ok = (*it)[i].is_string() && valid((*it)[i].get<std::string>());
    if (!ok) {
      Log::Warning("settings " + source + ": " + key + " must be a list of " +
                   std::to_string(Settings::kPromoChannels) + " " + what + "; using the defaults");
      return;
    }
    for (int i = 0; i < Settings::kPromoChannels; ++i) out[i] = (*it)[i].get<std::string>();
  };
  list("promoChannelNames", s.promoChannelNames, IsShortText, "names");
  // An empty string passes, so a file can leave one channel without an address and still give the
  // full number of entries.
  list(
      "promoFeedUrls", s.promoFeedUrls, [](const std::string& v) { return v.empty() || Application::IsWebAddress(v); },
      "http or https addresses or \"\"");
  if (const auto it = doc.find("promoChannel"); it != doc.end()) {
    // Compared as long long before it is narrowed: 4294967296 cast straight to a 32-bit int would
    // become 0 and look valid. A value written as 1.0 is not an integer to the JSON library and is
    // refused.
    if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() < Settings::kPromoChannels)
      s.promoChannel = it->get<int>();
    else
      Log::Warning("settings " + source + ": promoChannel must be a whole number from 0 to " +
                   std::to_string(Settings::kPromoChannels - 1) + "; using " + std::to_string(s.promoChannel));
  }
  // Number writes only to a double, so the byte counts pass through temporaries. If a key is
  // missing or bad, its temporary still holds the default and the copy back changes nothing.
  double feedBytes = static_cast<double>(s.promoFeedMaxBytes),
         pictureBytes = static_cast<double>(s.promoPictureMaxBytes);
  r.Number("promoFeedMaxBytes", feedBytes, 256, 4 << 20);
  r.Number("promoPictureMaxBytes", pictureBytes, 1024, 32 << 20);
  s.promoFeedMaxBytes = static_cast<long long>(feedBytes);
  s.promoPictureMaxBytes = static_cast<long long>(pictureBytes);
  r.Number("promoConnectTimeoutSeconds", s.promoConnectTimeoutSeconds, 0.05, 120);
  r.Number("promoTimeoutSeconds", s.promoTimeoutSeconds, 0.05, 600);
}

// The promotion keys.
void ParsePromotion(const nlohmann::json& doc, const std::string& source, Settings& s) {
  const KeyReader r{doc, source};
  // Goes through a double for the same reason as the byte limits in ParseBoot. The accepted range
  // is 1048576 to 1073741824 bytes, ends included.
  double budget = static_cast<double>(s.promoPictureBudgetBytes);
  r.Number("promoPictureBudgetBytes", budget, 1 << 20, 1 << 30);
  s.promoPictureBudgetBytes = static_cast<long long>(budget);
}

// The feedback keys: each bad value keeps its default, with one log line.
void ParseFeedback(const nlohmann::json& doc, const std::string& source, Settings& s) {
  const KeyReader r{doc, source};
  if (const auto it = doc.find("sound"); it != doc.end()) {
    // Only JSON true and false count; 1 or "true" in quotes is refused and the default stays.
    if (it->is_boolean()) s.sound = it->get<bool>();
    else Log::Warning("settings " + source + ": sound must be true or false; using " + (s.sound ? "true" : "false"));
  }
  r.Number("feedbackStreakSeconds", s.feedbackStreakSeconds, 0.1, 5);
  r.Number("feedbackPopsPerSecond", s.feedbackPopsPerSecond, 1, 30);
  r.Number("feedbackShake", s.feedbackShake, 0, 2);
  if (const auto it = doc.find("feedbackMilestones"); it != doc.end()) {
    bool ok = it->is_array() && !it->empty() && it->size() <= 8;
    // Starting at 1 makes the first milestone at least 2 through the same test that forces each
    // later one to exceed its predecessor.
    long long last = 1;
    for (std::size_t i = 0; ok && i < it->size(); ++i) {
      const auto& v = (*it)[i];
      // [5, 10, 20] passes. [5, 10, 10] fails at the third entry, because 10 is not above last,
      // and the whole list is then refused.
      ok = v.is_number_integer() && v.get<long long>() > last && v.get<long long>() <= 100000;
      if (ok) last = v.get<long long>();
    }
    if (ok) {
      // Cleared only once the whole list has passed, so a refused list leaves the defaults intact.
      // The upper bound of 100000 already ensures that each value fits an int.
      s.feedbackMilestones.clear();
      for (const auto& v : *it) s.feedbackMilestones.push_back(v.get<int>());
    } else {
      Log::Warning("settings " + source +
                   ": feedbackMilestones must be a list of 1 to 8 increasing whole numbers from 2 to 100000; using "
                   "the defaults");
    }
  }
}

// The ads block: retries, failed shows, the second ads service.
void ParseAdsRetries(const nlohmann::json& doc, const std::string& source, Settings& s) {
  const KeyReader r{doc, source};
  r.Number("adRetryFirstSeconds", s.adRetryFirstSeconds, 0.1, 600);
  r.Number("adRetryMaxSeconds", s.adRetryMaxSeconds, 0.1, 3600);
  // Rates are fractions with both ends allowed: a quarter is written 0.25, and 25 is refused.
  r.Number("adShowFailRate", s.adShowFailRate, 0, 1);
  r.Number("videoAdsFillRate", s.videoAdsFillRate, 0, 1);
  r.Number("videoAdsSkipRate", s.videoAdsSkipRate, 0, 1);
}

// --- rivals. Every difficulty starts from its preset; a key in "rivalPresets"."easy" (or
// "normal", "hard") sets that number for that difficulty, and a key at the top level of the
// file sets it for every difficulty, over the presets (so that one line tries a value whatever
// the presets hold). The crowd's keys are top-level only. Each bad value keeps what it would
// have had.
template <typename Numbers>
struct NumberKey {
  // Exactly one of real and whole is set in each table row; ReadNumbers uses the one that is not
  // null to choose the field's type. A row with neither would dereference a null member pointer.
  const char* key;
  double Numbers::*real;
  int Numbers::*whole;
  double lo, hi;
};
using RivalKey = NumberKey<Settings::Rivals>;
using CrowdKey = NumberKey<Settings::Crowd>;
// A row here makes a number readable both under rivalPresets and at the top level, since both
// passes use this table. The last two columns are the inclusive bounds.
constexpr RivalKey kRivalKeys[] = {
    {"leaderSpeed", &Settings::Rivals::leaderSpeed, nullptr, 0.5, 30},
    {"leaderAcceleration", &Settings::Rivals::leaderAcceleration, nullptr, 0.5, 200},
    {"leaderTouchRadius", &Settings::Rivals::leaderTouchRadius, nullptr, 0.2, 6},
    {"memberTouchRadius", &Settings::Rivals::memberTouchRadius, nullptr, 0.2, 3},
    {"scannerRadius", &Settings::Rivals::scannerRadius, nullptr, 0.5, 10},
    {"scannerScanArea", nullptr, &Settings::Rivals::scannerScanArea, 2, 20},
    {"leaderGraceSeconds", &Settings::Rivals::leaderGraceSeconds, nullptr, 0, 60},
};
constexpr CrowdKey kCrowdKeys[] = {
    {"startingPeople", nullptr, &Settings::Crowd::startingPeople, 10, 20000},
    {"peopleLimit", nullptr, &Settings::Crowd::peopleLimit, 10, 100000},
    {"peopleRefillPerTick", &Settings::Crowd::peopleRefillPerTick, nullptr, 0, 100},
};

/// The keys of `keys` found in `doc`, over each of `outs`; `where` names the object in the log
/// line of a bad value, which keeps what each of them had.
template <typename Numbers, std::size_t N>
void ReadNumbers(const nlohmann::json& doc, const NumberKey<Numbers> (&keys)[N], const std::string& where,
                 Numbers* outs, int count) {
  // Walks the table, not the document, so keys the table does not list go unnoticed here;
  // ReadPresets looks for those itself.
  for (const NumberKey<Numbers>& k : keys) {
    const nlohmann::json::const_iterator it = doc.find(k.key);
    if (it == doc.end()) continue;
    const nlohmann::json& v = *it;
    const bool inRange = v.is_number() && v.get<double>() >= k.lo && v.get<double>() <= k.hi;
    // A whole-number field needs a JSON integer: scannerScanArea accepts 5 but refuses 5.0 and
    // 5.5. The range test has passed by then, so get<int>() cannot overflow.
    if (inRange && (k.real || v.is_number_integer())) {
      for (int i = 0; i < count; ++i) {
        if (k.real) outs[i].*k.real = v.get<double>();
        else outs[i].*k.whole = v.get<int>();
      }
      continue;
    }
    // With one target the kept number can be printed; with several they may differ, so the line
    // says so in words. The conditional turns an int field into a double, which lets Plain print
    // both kinds.
    const std::string kept =
        count == 1 ? KeyReader::Plain(k.real ? outs[0].*k.real : outs[0].*k.whole) : "each difficulty's own";
    Log::Warning("settings " + where + k.key + " must be " + (k.whole ? "a whole number" : "a number") + " from " +
                 KeyReader::Plain(k.lo) + " to " + KeyReader::Plain(k.hi) + "; using " + kept);
  }
}

void ReadPresets(const nlohmann::json& presets, const std::string& source, Settings& s) {
  if (!presets.is_object()) {
    Log::Warning("settings " + source +
                 ": rivalPresets must be an object of \"easy\", \"normal\" and \"hard\"; "
                 "using the presets");
    return;
  }
  for (const auto& [name, value] : presets.items()) {
    // Searches the difficulty names by index; running off the end leaves d equal to kDifficulties,
    // which must be ruled out before d is used to index rivalPresets.
    int d = 0;
    while (d < Settings::kDifficulties && name != Settings::DifficultyName(static_cast<Settings::Difficulty>(d))) ++d;
    if (d == Settings::kDifficulties || !value.is_object()) {
      Log::Warning("settings " + source + ": rivalPresets." + LogValue(name, 40) +
                   " is not an object of a difficulty (easy, normal, hard); left out");
      continue;
    }
    const std::string where = source + ": rivalPresets." + name + ".";
    // A count of 1 limits the change to this difficulty, and a bad number keeps what this preset
    // already had.
    ReadNumbers(value, kRivalKeys, where, &s.rivalPresets[d], 1);
    for (const auto& entry : value.items()) {
      bool known = false;
      // Catches misspelt names, and also crowd keys such as peopleLimit, which have no effect
      // inside a difficulty.
      for (const RivalKey& k : kRivalKeys) known = known || entry.key() == k.key;
      if (!known)
        Log::Warning("settings " + where + LogValue(entry.key(), 40) + " is not a number a difficulty sets; left out");
    }
  }
}

// Reads the chosen difficulty, the crowd numbers and the rival numbers of all difficulties, not
// just the chosen one, so rivalPresets is complete whichever is selected.
void ParseRivals(const nlohmann::json& doc, const std::string& source, Settings& s) {
  if (const auto it = doc.find("difficulty"); it != doc.end()) {
    bool known = false;
    for (int d = 0; d < Settings::kDifficulties; ++d)
      if (it->is_string() && it->get<std::string>() == Settings::DifficultyName(static_cast<Settings::Difficulty>(d))) {
        s.difficulty = static_cast<Settings::Difficulty>(d);
        known = true;
      }
    if (!known)
      Log::Warning("settings " + source + ": difficulty must be \"easy\", \"normal\" or \"hard\"; using " +
                   Settings::DifficultyName(s.difficulty));
  }
  ReadNumbers(doc, kCrowdKeys, source + ": ", &s.crowd, 1);
  if (const auto presets = doc.find("rivalPresets"); presets != doc.end()) ReadPresets(*presets, source, s);
  // Has to come after ReadPresets. If "easy" sets leaderSpeed to 3 and the top level sets it to 6,
  // every difficulty ends with 6; the other order would put easy back to 3. A top-level 99 is
  // outside 0.5 to 30, so easy keeps its 3.
  ReadNumbers(doc, kRivalKeys, source + ": ", s.rivalPresets, Settings::kDifficulties);
}

}  // namespace

bool Settings::IsAdId(const std::string& id, char separator) {
  static constexpr std::string_view kPrefix = "ca-app-pub-";
  // The exact length, 11 + 16 + 1 + 10 = 38, is settled first, so the loop can index without
  // further bounds checks.
  if (id.size() != kPrefix.size() + 16 + 1 + 10 || id.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  for (std::size_t i = kPrefix.size(); i < id.size(); ++i) {
    // The separator belongs at index 27, after the 11-character prefix and 16 digits; every other
    // position from 11 on must be a digit.
    const bool sep = i == kPrefix.size() + 16;
    if (sep ? id[i] != separator : !std::isdigit(static_cast<unsigned char>(id[i]))) return false;
  }
  return true;
}

// A non-empty THRONG_SETTINGS wins without a check that the file exists, so a wrong path shows up
// as Load's "not found" line instead of silently falling back to another file.
std::string Settings::path() {
  if (const char* env = std::getenv("THRONG_SETTINGS"); env && *env) return env;
  const std::filesystem::path dir = ExecutableDir();
  std::error_code ec;
  const std::filesystem::path beside = dir / "config" / "settings.json";
  const std::filesystem::path above = dir.parent_path() / "config" / "settings.json";
  // For a program in /opt/game/bin this tries /opt/game/bin/config first and /opt/game/config
  // second. When neither has the file, the nearer path is returned, so the log names the preferred
  // place.
  if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(above, ec)) return above.string();
  return beside.string();
}

// Works on text alone, with source used only in log lines. Unknown top-level keys are ignored
// without a word, while a text that is not a JSON object yields the defaults as a whole.
Settings Settings::Parse(const std::string& text, const std::string& source) {
  Settings s;
  nlohmann::json doc;
  // Checked before parsing, so text nested beyond the limit never reaches the JSON parser.
  if (!JsonNestsWithin(text)) {
    Log::Warning("settings " + source + " nest deeper than " + std::to_string(kMostJsonNesting) +
                 " levels: using the defaults");
    return s;
  }
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..." without its prefix;
    // it quotes the text it stopped at, so it is escaped.
    std::string why = e.what();
    if (const auto at = why.find(" at line "); at != std::string::npos) why = why.substr(at + 4);
    Log::Warning("settings " + source + " are not a JSON object (" + LogValue(why, 200) + "): using the defaults");
    return s;
  }
  // Valid JSON can still be an array, a number or null; the functions below look keys up by name
  // and need an object.
  if (!doc.is_object()) {
    Log::Warning("settings " + source + " are not a JSON object: using the defaults");
    return s;
  }
  // Each bad value is replaced by its default alone; the rest of the file still counts.
  if (const auto it = doc.find("privacyPolicyUrl"); it != doc.end()) {
    if (it->is_string() && Application::IsWebAddress(it->get<std::string>()))
      s.privacyPolicyUrl = it->get<std::string>();
    else
      Log::Warning("settings " + source + ": privacyPolicyUrl must be an http or https address; using " +
                   kDefaultPrivacyPolicyUrl);
  }
  ParseAds(doc, source, s);
  ReadBackendSettings(doc, source, s);
  ParseBoot(doc, source, s);
  ParsePromotion(doc, source, s);
  // end
  KeyReader{doc, source}.Number("resultBeforeAdsSeconds", s.resultBeforeAdsSeconds, 0, 10);
  ParseFeedback(doc, source, s);
  ParseAdsRetries(doc, source, s);
  ParseRivals(doc, source, s);
  // readable
  if (const auto it = doc.find("colourSafePalette"); it != doc.end()) {
    if (it->is_boolean()) s.colourSafePalette = it->get<bool>();
    else
      Log::Warning("settings " + source + ": colourSafePalette must be true or false; using " +
                   (s.colourSafePalette ? "true" : "false"));
  }
  return s;
}

// A missing file and an unreadable or oversized one are logged differently but end alike, with
// default settings, so callers need no failure path.
Settings Settings::Load(const std::string& file) {
  std::string text;
  const FileReadResult read = ReadSmallFile(file, kMaxFileBytes, text);
  if (read.status == FileReadStatus::Missing) {
    Log::Warning("settings file " + file + " not found: using the defaults");
    return {};
  }
  if (!read.ok()) {
    Log::Warning("settings file " + file + " " + read.reason + ": using the defaults");
    return {};
  }
  return Parse(text, file);
}

// The result is cached even when it is only defaults, so a missing file is reported once and not
// at each call; a file added later is noticed only after Reload.
const Settings& Settings::Get() {
  if (!Loaded()) Loaded() = Load(path());
  return *Loaded();
}

// Destroys the cached object, so a reference obtained from Get before this call must not be used
// afterwards; call Get again instead.
void Settings::Reload() { Loaded().reset(); }

// Starts from the defaults of Rivals, which are the Normal preset as they stand. Fields not set in
// a case, such as scannerRadius, are shared by all three, so changing such a default moves every
// difficulty.
Settings::Rivals Settings::Preset(Difficulty d) {
  // Easy leaders are slower, touch less far and stay harmless longer; hard ones the reverse.
  Rivals r;
  switch (d) {
    case Difficulty::Easy:
      r.leaderSpeed = 4;
      r.leaderTouchRadius = 2;
      r.leaderGraceSeconds = 10;
      break;
    case Difficulty::Normal: break;
    case Difficulty::Hard:
      r.leaderSpeed = 5.25;
      r.leaderTouchRadius = 3;
      r.leaderGraceSeconds = 3;
      break;
  }
  return r;
}

// These words are also what ParseRivals and ReadPresets match against the file, so changing one
// changes which settings files are understood. Normal leaves the switch for the final return,
// which also gives any value outside the enumerators a name.
const char* Settings::DifficultyName(Difficulty d) {
  switch (d) {
    case Difficulty::Easy: return "easy";
    case Difficulty::Hard: return "hard";
    case Difficulty::Normal: break;
  }
  return "normal";
}

}  // namespace engine
