/*
 * Turns a sweep given on the command line into the settings files its matches read. ParseSweepAxis
 * checks one axis by handing trial documents to the settings reader and reading back its warnings,
 * so the rules for keys and values stay in that reader. SweepPoints multiplies the axes into
 * combinations, and BatchSettingsText lays one combination over the settings in use. Values travel
 * between these steps as JSON text, which keeps the number 30 apart from the string "30".
 */
#include "app/settings_sweep.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"

namespace {
constexpr const char* kSource = "of the sweep";

/// The JSON value a command-line value stands for.
nlohmann::json ValueOf(std::string_view text) {
  // Parsing without exceptions yields a discarded value on bad JSON, so `30` becomes a number
  // while `off` falls through to a string. Objects and null also stay plain text.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_discarded() && !parsed.is_object() && !parsed.is_null()) return parsed;
  return std::string(text);
}

/// The warnings the settings reader gives `doc`, without their "settings ...: " prefix.
std::vector<std::string> Complaints(const nlohmann::json& doc) {
  // The parse result is dropped: only the warnings logged while the capture is alive matter, and
  // an empty list means the document was accepted.
  const engine::ScopedLogCapture capture;
  engine::Settings::Parse(doc.dump(), kSource);
  std::vector<std::string> out;
  const std::string prefix = std::string("settings ") + kSource + ": ";
  for (const auto& line : capture.lines()) {
    if (line.level != engine::LogLevel::Warning) continue;
    std::string text = line.text;
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    out.push_back(text);
  }
  return out;
}
}  // namespace

std::string ParseSweepAxis(std::string_view arg, SweepAxis& out) {
  const std::string given(arg);
  // Keys and values become JSON text, which must be UTF-8.
  try {
    (void)nlohmann::json(given).dump();
  } catch (const nlohmann::json::exception&) {
    return "--sweep needs KEY=V1,V2,... in UTF-8, got bytes that are not";
  }
  const auto eq = arg.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return "--sweep needs KEY=V1,V2,... with a settings key, got '" + given + "'";
  // `out` is overwritten from here on, so an error returned below leaves it with the key and just
  // the values accepted so far.
  out = {std::string(arg.substr(0, eq)), {}};
  // The batch's own rule: its matches never reach the network.
  if (out.key == "network") return "--sweep cannot set network: a batch always plays with the network off";
  // Every key the reader knows refuses an object: no complaint means no such key.
  if (Complaints(nlohmann::json{{out.key, nlohmann::json::object()}}).empty())
    return "--sweep: '" + out.key + "' is not a settings key (config/README.md lists them)";
  std::string_view rest = arg.substr(eq + 1);
  for (;;) {
    const auto comma = rest.find(',');
    // Without a comma the count is npos and the piece is the whole rest. A trailing comma, as in
    // `1,`, leaves an empty last piece, which is refused.
    const std::string_view text = rest.substr(0, comma);
    if (text.empty()) return "--sweep needs a value between each comma, got '" + given + "'";
    const nlohmann::json value = ValueOf(text);
    const std::vector<std::string> why = Complaints(nlohmann::json{{out.key, value}});
    if (!why.empty()) {
      // "KEY must be ...; using DEFAULT": the rule is the part that matters here.
      const std::string rule = why.front().substr(0, why.front().find("; using"));
      return "--sweep: " + rule + ", got '" + std::string(text) + "'";
    }
    // Compared as dumped JSON, so different spellings of one value count as repeats: `1.0` and
    // `1.00` both dump as 1.0.
    for (const std::string& seen : out.values)
      if (seen == value.dump()) return "--sweep gives " + out.key + " the value '" + std::string(text) + "' twice";
    out.values.push_back(value.dump());
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return "";
}

std::vector<SweepPoint> SweepPoints(const std::vector<SweepAxis>& axes) {
  // Starts from one empty combination, since each axis extends the ones already there. Axes a=1,2
  // and b=3,4 give (1,3), (1,4), (2,3), (2,4); an axis without values would leave none.
  std::vector<SweepPoint> points{{}};
  for (const SweepAxis& axis : axes) {
    std::vector<SweepPoint> next;
    for (const SweepPoint& p : points)
      for (const std::string& v : axis.values) {
        next.push_back(p);
        next.back().emplace_back(axis.key, v);
      }
    points = std::move(next);
  }
  return points;
}

std::string SweepLabel(const SweepPoint& point) {
  if (point.empty()) return "settings as they are";
  std::string out;
  for (const auto& [key, value] : point) {
    if (!out.empty()) out += ' ';
    const nlohmann::json v = nlohmann::json::parse(value, nullptr, false);
    out += key + "=" + (v.is_string() ? v.get<std::string>() : value);
  }
  return out;
}

std::string BatchSettingsText(const SweepPoint& point) {
  // The file in use as it stands: its bad values get their log line when a match reads them.
  nlohmann::json doc = nlohmann::json::object();
  const std::string from = engine::Settings::path();
  std::string text;
  // A file that cannot be read, or does not hold a JSON object, leaves the empty document to build
  // on.
  if (engine::ReadSmallFile(from, engine::Settings::kMaxFileBytes, text).ok()) {
    nlohmann::json read = nlohmann::json::parse(text, nullptr, false);
    if (read.is_object()) doc = std::move(read);
  }
  doc["network"] = "off";
  // This parse throws on malformed text, so a point's values must be JSON text, as ParseSweepAxis
  // stores them.
  for (const auto& [key, value] : point) doc[key] = nlohmann::json::parse(value);
  return doc.dump(2) + "\n";
}

bool WriteBatchSettings(const std::string& path, const SweepPoint& point, std::string& error) {
  const std::string out = BatchSettingsText(point);
  // O_EXCL refuses a path that already exists, and mode 0600 keeps the file to its owner.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write the batch's settings '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    // One write may take just part of the text, so `done` carries the position on; an interrupted
    // call is retried.
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Closing can report a write error that came late, so its result counts too.
  const bool closed = close(fd) == 0;
  if (done < out.size() || !closed) {
    error = "the batch's settings '" + path + "' could not be written in full";
    return false;
  }
  return true;
}
