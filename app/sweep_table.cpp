/*
 * Renders the balance tables of a sweep's combinations as a terminal table, JSON or CSV. The three
 * writers take their figures from the same SweepLine methods, so they differ in form alone: the
 * terminal table shows shares as percentages, the other two as fractions, 25.0% against 0.25. A
 * ratio with no samples is an empty optional, which each writer shows in its own way: a dash, null
 * or an empty field.
 */
#include "app/sweep_table.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/csv_field.h"

namespace {
// Holds at most 255 characters: snprintf cuts off anything longer, the line's end included.
std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

/// A value as the command line gave it: strings without their quotes.
std::string Plain(const std::string& json) {
  const nlohmann::json v = nlohmann::json::parse(json, nullptr, false);
  return v.is_string() ? v.get<std::string>() : json;
}

}  // namespace

// With no match played the share is 0, which avoids dividing by zero; survivedShare does the same,
// so the two add up to 1 only once a match was played.
double SweepLine::killedShare() const {
  return table.played > 0 ? static_cast<double>(table.killed) / table.played : 0;
}

double SweepLine::survivedShare() const {
  return table.played > 0 ? static_cast<double>(table.played - table.killed) / table.played : 0;
}

// No samples gives nullopt instead of 0, which would read as a real ratio.
std::optional<double> SweepLine::bestRivalRatio() const {
  if (table.bestRivalRatio.count == 0) return std::nullopt;
  return table.bestRivalRatio.mean;
}

std::optional<double> SweepLine::bestRivalRatioMedian() const {
  if (table.bestRivalRatio.count == 0) return std::nullopt;
  return table.bestRivalRatio.median;
}

std::string SweepSummary::Text() const {
  // The heading takes its match count from the first line, so it holds for the whole sweep only if
  // the combinations were given equally many matches.
  const int matches = lines.empty() ? 0 : lines.front().table.matches;
  std::string out = Format("sweep: %zu combinations, %d matches each (the same seeds)\n\n", lines.size(), matches);
  std::vector<std::size_t> widths;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    std::size_t w = axes[a].key.size();
    // Measured on the unquoted text, the same form the rows print. Both size() and the printf
    // width count bytes.
    for (const std::string& v : axes[a].values) w = std::max(w, Plain(v).size());
    widths.push_back(w);
  }
  out += " ";
  for (std::size_t a = 0; a < axes.size(); ++a)
    out += Format(" %-*s", static_cast<int>(widths[a]), axes[a].key.c_str());
  out += Format("  %6s %6s %7s %7s %9s %13s %7s %12s\n", "played", "failed", "win", "killed", "survived",
                "rival/player", "median", "lead changes");
  for (const SweepLine& l : lines) {
    out += " ";
    for (std::size_t a = 0; a < axes.size() && a < l.point.size(); ++a)
      out += Format(" %-*s", static_cast<int>(widths[a]), Plain(l.point[a].second).c_str());
    const auto ratio = l.bestRivalRatio(), median = l.bestRivalRatioMedian();
    // The strings made by the inner Format calls live until this whole statement ends, so their
    // c_str() pointers stay valid while the row is formatted.
    out += Format("  %6d %6d %6.1f%% %6.1f%% %8.1f%% %13s %7s %12.2f\n", l.table.played,
                  static_cast<int>(l.table.failures.size()), 100 * l.winShare(), 100 * l.killedShare(),
                  100 * l.survivedShare(), ratio ? Format("%.2f", *ratio).c_str() : "-",
                  median ? Format("%.2f", *median).c_str() : "-", l.leadChanges());
  }
  out +=
      "\nwin: largest at the end and not killed; survived: not killed, the wins included;\n"
      "rival/player: the best rival's final size over the player's, where the player survived\n";
  return out;
}

std::string SweepSummary::Json() const {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SweepLine& l = lines[i];
    nlohmann::json j;
    j["settings"] = nlohmann::json::object();
    // Parsed back from JSON text so that numbers and booleans do not turn into strings.
    for (const auto& [key, value] : l.point) j["settings"][key] = nlohmann::json::parse(value);
    j["matches"] = l.table.matches;
    j["played"] = l.table.played;
    j["failed"] = l.table.failures.size();
    j["win"] = l.winShare();
    j["killed"] = l.killedShare();
    j["survived"] = l.survivedShare();
    if (const auto ratio = l.bestRivalRatio()) j["bestRivalRatio"] = *ratio;
    else j["bestRivalRatio"] = nullptr;
    if (const auto median = l.bestRivalRatioMedian()) j["bestRivalRatioMedian"] = *median;
    else j["bestRivalRatioMedian"] = nullptr;
    j["leadChanges"] = l.leadChanges();
    // The separator goes before each object but the first, which leaves no trailing comma and puts
    // one combination on each line.
    out += (i ? ",\n" : "\n") + j.dump();
  }
  return out + "\n]\n";
}

std::string SweepSummary::Csv() const {
  std::string out;
  for (const SweepAxis& a : axes) {
    out += CsvField(a.key);
    out += ',';
  }
  out += "matches,played,failed,win,killed,survived,best_rival_ratio,best_rival_ratio_median,lead_changes\n";
  for (const SweepLine& l : lines) {
    // The header's leading columns come from `axes` but these from the point, so a point needs one
    // entry per axis, in the same order, or the figures shift under the wrong headings.
    for (const auto& entry : l.point) {
      out += CsvField(Plain(entry.second));
      out += ',';
    }
    const auto ratio = l.bestRivalRatio();
    out += Format("%d,%d,%d,%.4f,%.4f,%.4f,", l.table.matches, l.table.played,
                  static_cast<int>(l.table.failures.size()), l.winShare(), l.killedShare(), l.survivedShare());
    // Without a ratio nothing is written, but the comma still follows, so the later columns keep
    // their places.
    if (ratio) out += Format("%.4f", *ratio);
    out += ',';
    if (const auto median = l.bestRivalRatioMedian()) out += Format("%.4f", *median);
    out += Format(",%.4f\n", l.leadChanges());
  }
  return out;
}
