/*
 * Turns a finished BalanceTable or SweepSummary into one HTML string and saves it. The two page
 * builders start from PageHead, turn each set of figures into a list of Bar values, hand each list
 * to Chart for an SVG drawing, and end with the same figures as plain text inside a pre block.
 * Nothing is tallied from matches here: the counts and means arrive ready, and only shares and
 * labels are worked out. The builders touch no files; WriteReport does the saving and reports a
 * failure through its error string.
 */
#include "app/balance_report.h"

#include "app/lead_watch.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/file_write.h"

namespace {
// Works one character at a time on the source, so the ampersand of an entity just added is not
// escaped again. Single quotes pass through unchanged, so an attribute holding the result must be
// in double quotes, as aria-label is in Chart.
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

// The precision is passed through the star in the format: Number(12.345, 1) gives "12.3". The
// buffer holds 63 characters and anything longer is cut.
std::string Number(double v, int decimals) {
  char s[64];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  return s;
}

// The length and the text are separate so that a bar can be drawn from a count while a percentage
// is written beside it.
struct Bar {
  std::string label;
  double value = 0;
  std::string shown;  // the value as written beside the bar
};

/// A horizontal bar chart: one bar a line, its label left of it, its value right of it.
std::string Chart(const std::string& title, const std::vector<Bar>& bars) {
  // kValue is the room kept to the right of the longest bar for its text, and kTop the room above
  // the first bar for the title.
  constexpr int kWidth = 360, kValue = 80, kRow = 22, kTop = 28;
  // Room for the longest label, at about 7 pixels a character of the 13 px font.
  std::size_t longest = 0;
  for (const Bar& b : bars) longest = std::max(longest, b.label.size());
  // A longest label of 30 characters gives 30 * 7 + 16 = 226 pixels, while short ones keep the
  // minimum of 150. The length is in bytes, so a label with multi-byte characters gets more room
  // than it needs.
  const int kLabel = std::max(150, static_cast<int>(longest) * 7 + 16);
  double top = 0;
  for (const Bar& b : bars) top = std::max(top, b.value);
  const int height = kTop + kRow * static_cast<int>(bars.size()) + 8;
  std::string svg = "<figure><svg width=\"" + std::to_string(kLabel + kWidth + kValue) + "\" height=\"" +
                    std::to_string(height) + "\" role=\"img\" aria-label=\"" + Escape(title) + "\">\n";
  svg += "<text x=\"0\" y=\"18\" class=\"title\">" + Escape(title) + "</text>\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const int y = kTop + kRow * static_cast<int>(i);
    // Bars are scaled to the largest value of their own chart: with a top of 50, a value of 25 is
    // 180 pixels wide. When all values are zero the test avoids dividing by zero and the bars have
    // no width.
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

// 3 of 8 gives "37.5%". A whole of zero gives "0.0%", so a batch with no played matches still
// makes a page.
std::string Percent(int part, int whole) { return Number(whole > 0 ? 100.0 * part / whole : 0, 1) + "%"; }

// Leaves the body element open: the caller adds the content and the closing tags.
std::string PageHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + Escape(title) +
         "</title>\n<style>body{font:14px sans-serif;margin:2em;color:#222}svg text{font:13px sans-serif;fill:#222}"
         "svg text.title{font-weight:bold}rect{fill:#3a7bd5}figure{margin:1.5em 0}pre{background:#f4f4f4;padding:1em}"
         "</style></head><body>\n<h1>" +
         Escape(title) + "</h1>\n";
}
}  // namespace

// Shares of matches are taken over those played, not over all that were asked for, since failed
// ones have no result to count.
std::string BalanceReportHtml(const BalanceTable& t, const std::string& title) {
  std::string html = PageHead(title) + "<p>" + std::to_string(t.played) + " matches played, " +
                     std::to_string(t.failures.size()) + " failed; the player won " + std::to_string(t.playerWins) +
                     " (" + Percent(t.playerWins, t.played) + ").</p>\n";

  // Unfinished matches have no bar here, so these three shares add up to less than 100% when there
  // are some; the text table at the end of the page lists them.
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
    // The row number goes before the name, so rows that share a name can still be told apart.
    const std::string label = std::to_string(i) + " " + r.name;
    sizes.push_back({label, r.size.mean, Number(r.size.mean, 1)});
    kills.push_back({label, r.kills.mean, Number(r.kills.mean, 2)});
    firsts.push_back({label, double(r.firsts), Percent(r.firsts, r.matches)});
  }
  html += Chart("Mean final size by roster row", sizes);
  html += Chart("Mean kills by roster row", kills);
  html += Chart("Largest group at the end, by roster row", firsts);
  // Only matches with a ratio are in the buckets, so their shares are taken over this count and
  // not over t.played.
  const int survived = t.bestRivalRatio.count;
  std::vector<Bar> ratios;
  for (std::size_t i = 0; i < t.ratioBuckets.size(); ++i) {
    const double from = BalanceTable::kRatioBucket * static_cast<double>(i);
    // With a width of 0.25 and nine buckets, index 7 reads "1.75-2.00" and index 8 "2.00 and
    // over". The test adds to i rather than subtracting from size(), which is unsigned and would
    // wrap at zero.
    const std::string label = i + 1 < t.ratioBuckets.size()
                                  ? Number(from, 2) + "-" + Number(from + BalanceTable::kRatioBucket, 2)
                                  : Number(from, 2) + " and over";
    ratios.push_back({label, double(t.ratioBuckets[i]),
                      std::to_string(t.ratioBuckets[i]) + " (" + Percent(t.ratioBuckets[i], survived) + ")"});
  }
  html += Chart("Best rival's size over the player's (" + std::to_string(survived) + " matches the player survived)",
                ratios);
  // For tallies where the index is itself the figure: of[2] is the number of matches that ended
  // with two.
  const auto counts = [&](const std::vector<int>& of) {
    std::vector<Bar> bars;
    for (std::size_t k = 0; k < of.size(); ++k)
      bars.push_back({std::to_string(k), double(of[k]), std::to_string(of[k]) + " (" + Percent(of[k], t.played) + ")"});
    return bars;
  };
  html += Chart("Rivals alive at the end", counts(t.rivalsAliveCounts));
  html +=
      Chart("Lead changes after the first " + Number(LeadWatch::kGraceSeconds, 0) + " s", counts(t.leadChangeCounts));
  std::vector<Bar> lengths;
  // The 5 repeats kBucketSeconds of the balance table, and the two must change together or the
  // labels will be wrong. Index 12 reads "60-65 s".
  for (std::size_t i = 0; i < t.lengthBuckets.size(); ++i)
    lengths.push_back({std::to_string(i * 5) + "-" + std::to_string(i * 5 + 5) + " s", double(t.lengthBuckets[i]),
                       std::to_string(t.lengthBuckets[i])});
  html += Chart("Match length", lengths);
  // The text holds names and failure details taken from the rows, so it is escaped before it goes
  // into the page.
  html += "<h2>Table</h2>\n<pre>" + Escape(t.Text()) + "</pre>\n</body></html>\n";
  return html;
}

std::string SweepReportHtml(const SweepSummary& sweep, const std::string& title) {
  // The first line's count stands for all combinations in the sentence below; an empty sweep shows
  // 0.
  const int matches = sweep.lines.empty() ? 0 : sweep.lines.front().table.matches;
  std::string html = PageHead(title) + "<p>" + std::to_string(sweep.lines.size()) + " combinations of settings, " +
                     std::to_string(matches) + " matches each, on the same seeds.</p>\n";
  // One chart of the sweep page. An empty optional means that a combination has no such figure,
  // and percent marks a value that is a fraction of 1.
  struct Figure {
    const char* title;
    std::function<std::optional<double>(const SweepLine&)> value;
    bool percent;
  };
  const Figure figures[] = {
      {"The player won", [](const SweepLine& l) { return std::optional<double>(l.winShare()); }, true},
      {"The player was killed", [](const SweepLine& l) { return std::optional<double>(l.killedShare()); }, true},
      {"The player survived", [](const SweepLine& l) { return std::optional<double>(l.survivedShare()); }, true},
      {"Best rival's size over the player's (mean, where the player survived)",
       [](const SweepLine& l) { return l.bestRivalRatio(); }, false},
      {"Best rival's size over the player's (median, where the player survived)",
       [](const SweepLine& l) { return l.bestRivalRatioMedian(); }, false},
      {"Lead changes (mean)", [](const SweepLine& l) { return std::optional<double>(l.leadChanges()); }, false},
  };
  for (const Figure& f : figures) {
    std::vector<Bar> bars;
    for (const SweepLine& l : sweep.lines) {
      const std::optional<double> v = f.value(l);
      // A fraction of 0.425 is written "42.5%" while the bar keeps 0.425; each chart scales to its
      // own largest value, so the unit does not affect the lengths. A missing figure has a bar of
      // no width and the word "none", which tells it from a real zero.
      const std::string shown = !v ? "none" : f.percent ? Number(100 * *v, 1) + "%" : Number(*v, 2);
      bars.push_back({SweepLabel(l.point), v.value_or(0), shown});
    }
    html += Chart(f.title, bars);
  }
  html += "<h2>Table</h2>\n<pre>" + Escape(sweep.Text()) + "</pre>\n</body></html>\n";
  return html;
}

// The title counts all matches in the batch, failed ones included.
bool WriteBalanceReport(const std::string& path, const BalanceTable& table, std::string& error) {
  return WriteReport(path, BalanceReportHtml(table, "Throng balance: " + std::to_string(table.matches) + " matches"),
                     error);
}

// The reason is joined straight after the path, so it has to read as the rest of that sentence. On
// success error keeps whatever it held before.
bool WriteReport(const std::string& path, const std::string& html, std::string& error) {
  const engine::FileWriteResult written = engine::WriteFileAtomically(path, html);
  if (!written.ok) error = "the report '" + path + "' " + written.reason;
  return written.ok;
}
