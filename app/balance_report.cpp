#include "app/balance_report.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/file_write.h"

namespace {
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Number(double v, int decimals) {
  char s[64];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  return s;
}

struct Bar {
  std::string label;
  double value = 0;
  std::string shown;  // the value as written beside the bar
};

/// A horizontal bar chart: one bar a line, its label left of it, its value right of it.
std::string Chart(const std::string& title, const std::vector<Bar>& bars) {
  constexpr int kLabel = 150, kWidth = 360, kValue = 80, kRow = 22, kTop = 28;
  double top = 0;
  for (const Bar& b : bars) top = std::max(top, b.value);
  const int height = kTop + kRow * static_cast<int>(bars.size()) + 8;
  std::string svg = "<figure><svg width=\"" + std::to_string(kLabel + kWidth + kValue) + "\" height=\"" +
                    std::to_string(height) + "\" role=\"img\" aria-label=\"" + Escape(title) + "\">\n";
  svg += "<text x=\"0\" y=\"18\" class=\"title\">" + Escape(title) + "</text>\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const int y = kTop + kRow * static_cast<int>(i);
    const double w = top > 0 ? kWidth * b.value / top : 0;
    svg += "<text x=\"" + std::to_string(kLabel - 8) + "\" y=\"" + std::to_string(y + 15) + "\" text-anchor=\"end\">" +
           Escape(b.label) + "</text>";
    svg += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 3) + "\" width=\"" + Number(w, 1) +
           "\" height=\"" + std::to_string(kRow - 6) + "\"/>";
    svg += "<text x=\"" + Number(kLabel + w + 6, 1) + "\" y=\"" + std::to_string(y + 15) + "\">" + Escape(b.shown) +
           "</text>\n";
  }
  return svg + "</svg></figure>\n";
}

std::string Percent(int part, int whole) { return Number(whole > 0 ? 100.0 * part / whole : 0, 1) + "%"; }
}  // namespace

std::string BalanceReportHtml(const BalanceTable& t, const std::string& title) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + Escape(title) +
      "</title>\n<style>body{font:14px sans-serif;margin:2em;color:#222}svg text{font:13px sans-serif;fill:#222}"
      "svg text.title{font-weight:bold}rect{fill:#3a7bd5}figure{margin:1.5em 0}pre{background:#f4f4f4;padding:1em}"
      "</style></head><body>\n<h1>" +
      Escape(title) + "</h1>\n<p>" + std::to_string(t.played) + " matches played, " +
      std::to_string(t.failures.size()) + " failed; the player won " + std::to_string(t.playerWins) + " (" +
      Percent(t.playerWins, t.played) + ").</p>\n";

  html +=
      Chart("How the matches ended",
            {{"time-out", double(t.timeOuts), std::to_string(t.timeOuts) + " (" + Percent(t.timeOuts, t.played) + ")"},
             {"killed", double(t.killed), std::to_string(t.killed) + " (" + Percent(t.killed, t.played) + ")"},
             {"last group standing", double(t.lastGroup),
              std::to_string(t.lastGroup) + " (" + Percent(t.lastGroup, t.played) + ")"}});
  std::vector<Bar> ranks;
  for (std::size_t r = 0; r < t.rankCounts.size(); ++r)
    ranks.push_back({"rank " + std::to_string(r + 1), double(t.rankCounts[r]),
                     std::to_string(t.rankCounts[r]) + " (" + Percent(t.rankCounts[r], t.played) + ")"});
  html += Chart("The player's rank", ranks);
  std::vector<Bar> sizes, kills, firsts;
  for (std::size_t i = 0; i < t.roster.size(); ++i) {
    const auto& r = t.roster[i];
    const std::string label = std::to_string(i) + " " + r.name;
    sizes.push_back({label, r.size.mean, Number(r.size.mean, 1)});
    kills.push_back({label, r.kills.mean, Number(r.kills.mean, 2)});
    firsts.push_back({label, double(r.firsts), Percent(r.firsts, r.matches)});
  }
  html += Chart("Mean final size by roster row", sizes);
  html += Chart("Mean kills by roster row", kills);
  html += Chart("Largest group at the end, by roster row", firsts);
  std::vector<Bar> lengths;
  for (std::size_t i = 0; i < t.lengthBuckets.size(); ++i)
    lengths.push_back({std::to_string(i * 5) + "-" + std::to_string(i * 5 + 5) + " s", double(t.lengthBuckets[i]),
                       std::to_string(t.lengthBuckets[i])});
  html += Chart("Match length", lengths);
  html += "<h2>Table</h2>\n<pre>" + Escape(t.Text()) + "</pre>\n</body></html>\n";
  return html;
}

bool WriteBalanceReport(const std::string& path, const BalanceTable& table, std::string& error) {
  const engine::FileWriteResult written = engine::WriteFileAtomically(
      path, BalanceReportHtml(table, "Throng balance: " + std::to_string(table.matches) + " matches"));
  if (!written.ok) error = "the report '" + path + "' " + written.reason;
  return written.ok;
}
