// Settings values a batch plays under: the axes of a sweep (a settings key and the values to try
// for it), their product as the combinations to play, and the settings file each combination's
// matches read. Every batch plays offline, whatever the settings in use say.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SweepAxis {
  std::string key;
  /// Each value as JSON text: numbers and true/false as they were given, anything else a string.
  std::vector<std::string> values;
};

/// One combination: a JSON value text for each axis's key, in the axes' order.
using SweepPoint = std::vector<std::pair<std::string, std::string>>;

/// Reads "KEY=V1,V2,..."; the error line, or "" when `out` holds the axis. A settings key it
/// does not know, or a value that is not valid for its key, is refused here.
std::string ParseSweepAxis(std::string_view arg, SweepAxis& out);
/// Every combination of the axes' values, the first axis changing slowest; with no axes, one
/// combination that sets nothing.
std::vector<SweepPoint> SweepPoints(const std::vector<SweepAxis>& axes);
/// "KEY=V KEY=V", or "settings as they are" for the empty combination.
std::string SweepLabel(const SweepPoint& point);

/// The settings a batch's matches read: the settings file in use, with the network off and
/// `point`'s values on top.
std::string BatchSettingsText(const SweepPoint& point);
/// Writes BatchSettingsText(point) to `path` (a new file in a private folder). False with
/// `error` set when it cannot be written.
bool WriteBatchSettings(const std::string& path, const SweepPoint& point, std::string& error);
