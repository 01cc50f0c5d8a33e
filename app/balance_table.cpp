/*
 * Reduces the rows of a batch to a BalanceTable and prints that table as text. FromRows goes over
 * the rows once, raising counters and collecting raw samples in local vectors, and only after the
 * last row turns each sample into a Spread, because a median needs the whole set. Text reads the
 * finished table and changes nothing.
 */
#include "app/balance_table.h"

#include "app/lead_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// BalanceReportHtml writes its labels with the same width as a plain 5, so a change here needs one
// there.
constexpr double kBucketSeconds = 5;

// The values go to snprintf as they are, so each must match its specifier exactly; that is why
// strings are passed with c_str() and 64-bit seeds are cast. A result is cut at 255 characters.
std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// Already a percentage, unlike winRate(), which is a fraction: 3 of 8 gives 37.5.
double Share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0; }

// Grows the list to reach the value: a 3 tallied into an empty list leaves 0, 0, 0, 1. A negative
// value counts as 0.
void Tally(std::vector<int>& counts, int value) {
  const auto at = static_cast<std::size_t>(std::max(0, value));
  if (counts.size() <= at) counts.resize(at + 1);
  ++counts[at];
}
}  // namespace

// Takes its own copy because it sorts it. An empty set returns all zeros, so a reader must look at
// count to tell that from real zeros.
Spread Spread::Of(std::vector<double> values) {
  Spread s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / s.count;
  s.min = values.front();
  s.max = values.back();
  const std::size_t mid = values.size() / 2;
  // An even count takes the mean of the middle two: 1, 2, 4, 10 gives 3.
  s.median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  return s;
}

BalanceTable BalanceTable::FromRows(const std::vector<BatchRow>& rows) {
  BalanceTable t;
  t.matches = static_cast<int>(rows.size());
  std::vector<std::vector<double>> sizes, kills;
  std::vector<double> lengths, rivalSizes, ratios, rivalsAlive, leadChanges;
  // These buckets have a fixed number and exist even when no match has a ratio; the other tallies
  // grow as values come in.
  t.ratioBuckets.assign(kRatioBuckets, 0);
  for (const BatchRow& r : rows) {
    // A failed match is listed and then skipped, so it enters no count but t.matches and no
    // average.
    if (!r.ok()) {
      t.failures.push_back({r.seed, r.status, r.detail});
      continue;
    }
    ++t.played;
    if (r.end == "time-out") ++t.timeOuts;
    else if (r.end == "killed") ++t.killed;
    else if (r.end == "last group standing") ++t.lastGroup;
    else ++t.unfinished;
    if (r.playerRank > 0) {
      if (static_cast<int>(t.rankCounts.size()) < r.playerRank)
        t.rankCounts.resize(static_cast<std::size_t>(r.playerRank));
      ++t.rankCounts[static_cast<std::size_t>(r.playerRank - 1)];
    }
    if (r.playerWon()) ++t.playerWins;
    // Which row was largest: the same order as the game's ranking (ties to the later row).
    int first = -1;
    // Stays -1 for a match without groups, and then no row is credited with a first.
    for (std::size_t i = 0; i < r.groups.size(); ++i)
      if (first < 0 || r.groups[i].size >= r.groups[static_cast<std::size_t>(first)].size) first = static_cast<int>(i);
    // The three lists share one index and must grow together. Matches may differ in their number
    // of groups; a row gets samples only from those it was in.
    if (t.roster.size() < r.groups.size()) {
      t.roster.resize(r.groups.size());
      sizes.resize(r.groups.size());
      kills.resize(r.groups.size());
    }
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
      Roster& row = t.roster[i];
      if (row.name.empty()) row.name = r.groups[i].name;
      ++row.matches;
      sizes[i].push_back(r.groups[i].size);
      kills[i].push_back(r.groups[i].kills);
      if (static_cast<int>(i) == first) ++row.firsts;
      if (r.groups[i].dead) ++row.deaths;
    }
    lengths.push_back(r.seconds);
    rivalSizes.push_back(r.bestRivalSize());
    if (const auto ratio = r.bestRivalRatio()) {
      ratios.push_back(*ratio);
      // A ratio of 0.6 goes to bucket 2, and 3.1 would be bucket 12 but is held to the last, 8.
      // The limit is applied before the cast, while the number is still a double, so a huge ratio
      // cannot overflow the index.
      ++t.ratioBuckets[static_cast<std::size_t>(
          std::min<double>(kRatioBuckets - 1, std::floor(*ratio / kRatioBucket)))];
    }
    rivalsAlive.push_back(r.rivalsAlive());
    Tally(t.rivalsAliveCounts, r.rivalsAlive());
    leadChanges.push_back(r.leadChanges);
    Tally(t.leadChangeCounts, r.leadChanges);
    // A match of 62.3 s falls in bucket 12, which covers 60 to 65 s.
    const auto bucket = static_cast<std::size_t>(std::max(0.0, std::floor(r.seconds / kBucketSeconds)));
    if (t.lengthBuckets.size() <= bucket) t.lengthBuckets.resize(bucket + 1);
    ++t.lengthBuckets[bucket];
  }
  // Every rank a roster row could take is shown, those no match ended in too.
  if (t.rankCounts.size() < t.roster.size()) t.rankCounts.resize(t.roster.size());
  for (std::size_t i = 0; i < t.roster.size(); ++i) {
    t.roster[i].size = Spread::Of(sizes[i]);
    t.roster[i].kills = Spread::Of(kills[i]);
  }
  t.length = Spread::Of(lengths);
  t.bestRivalSize = Spread::Of(rivalSizes);
  t.bestRivalRatio = Spread::Of(ratios);
  t.rivalsAlive = Spread::Of(rivalsAlive);
  t.leadChanges = Spread::Of(leadChanges);
  return t;
}

std::string BalanceTable::Text() const {
  std::string out = Format("matches: %d played, %d failed\n", played, static_cast<int>(failures.size()));
  for (const Failure& f : failures)
    out += Format("  seed %llu: %s%s%s\n", static_cast<unsigned long long>(f.seed), f.status.c_str(),
                  f.detail.empty() ? "" : ", ", f.detail.c_str());
  out += "\nhow the matches ended\n";
  out += Format("  time-out             %5d  %5.1f%%\n", timeOuts, Share(timeOuts, played));
  out += Format("  killed               %5d  %5.1f%%\n", killed, Share(killed, played));
  out += Format("  last group standing  %5d  %5.1f%%\n", lastGroup, Share(lastGroup, played));
  if (unfinished) out += Format("  unfinished           %5d  %5.1f%%\n", unfinished, Share(unfinished, played));
  out += Format("\nthe player: won %d of %d (%.1f%%)\n  rank ", playerWins, played, 100 * winRate());
  // Both this and the share below take six characters a column, so each share stands under its
  // rank.
  for (std::size_t r = 0; r < rankCounts.size(); ++r) out += Format("%6zu", r + 1);
  out += "\n  share";
  for (int c : rankCounts) out += Format("%5.1f%%", Share(c, played));
  out += Format("\n\nthe player's rivals %19s %6s %6s %6s\n", "mean", "median", "min", "max");
  // The caller passes the number format, since ratios need two decimals where sizes and counts
  // need one.
  const auto spread = [&](const char* name, const Spread& s, const char* number) {
    out += Format("  %-27s", name);
    for (const double v : {s.mean, s.median, s.min, s.max}) out += Format(number, v);
    out += '\n';
  };
  spread("best rival's size", bestRivalSize, " %6.1f");
  spread("best rival / player's size", bestRivalRatio, " %6.2f");
  out += Format("    (over the %d matches the player survived)\n", bestRivalRatio.count);
  spread("rivals alive at the end", rivalsAlive, " %6.1f");
  // The temporary string lives until the call is over, so its c_str() stays valid while the line
  // is printed.
  spread(Format("lead changes after %.0f s", LeadWatch::kGraceSeconds).c_str(), leadChanges, " %6.1f");
  out += "\nby roster row (row 0 is the player's)\n";
  out += Format("  %3s %-10s %6s %6s %4s %5s   %6s %4s   %7s %7s\n", "row", "name", "size", "median", "min", "max",
                "kills", "max", "largest", "dead");
  for (std::size_t i = 0; i < roster.size(); ++i) {
    const Roster& r = roster[i];
    // Shares are over the matches this row took part in, which can be fewer than those played.
    out += Format("  %3zu %-10s %6.1f %6.1f %4.0f %5.0f   %6.2f %4.0f   %6.1f%% %6.1f%%\n", i, r.name.c_str(),
                  r.size.mean, r.size.median, r.size.min, r.size.max, r.kills.mean, r.kills.max,
                  Share(r.firsts, r.matches), Share(r.deaths, r.matches));
  }
  out += Format("\nmatch length: mean %.1f s, median %.1f s, min %.1f s, max %.1f s\n", length.mean, length.median,
                length.min, length.max);
  return out;
}
