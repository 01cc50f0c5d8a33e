/*
 * Writes one match's row as JSON or CSV and reads the JSON back, working out the rivals' figures
 * from the roster as they are needed. Those figures are written but not read again: FromJson
 * restores the groups, and later calls compute the same figures from them. The row's status
 * decides how much of it exists, so the writers and FromJson branch on ok() alike. RowsJson and
 * RowsCsv build whole tables from the per-row writers.
 */
#include "app/batch_row.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/csv_field.h"
#include "engine/core/json_nesting.h"

namespace {
// What a match can give: rows outside these are damaged, and would swamp the tables that count them.
constexpr std::size_t kMaxGroups = 100;
// Also far below the largest int, so a count that passes can be narrowed without loss.
constexpr std::int64_t kMaxCount = 10000000;
constexpr double kMaxSeconds = 1e6;

}  // namespace

int BatchRow::bestRivalSize() const {
  int best = 0;
  for (std::size_t i = 1; i < groups.size(); ++i) best = std::max(best, groups[i].size);
  return best;
}

std::optional<double> BatchRow::bestRivalRatio() const {
  if (!playerSurvived() || groups.size() < 2) return std::nullopt;
  // A player of 40 against a best rival of 30 gives 0.75; a player of 0 against 12 gives 12 / 1 =
  // 12 instead of dividing by zero.
  return static_cast<double>(bestRivalSize()) / std::max(groups[0].size, 1);
}

int BatchRow::rivalsAlive() const {
  int alive = 0;
  for (std::size_t i = 1; i < groups.size(); ++i) alive += groups[i].dead ? 0 : 1;
  return alive;
}

// Leaves the match fields at their defaults; a status other than "ok" is what keeps them out of
// the output.
BatchRow BatchRow::Failed(std::uint64_t seed, std::string status, std::string detail) {
  BatchRow r;
  r.seed = seed;
  r.status = std::move(status);
  r.detail = std::move(detail);
  return r;
}

std::string BatchRow::Json() const {
  nlohmann::json j;
  j["seed"] = seed;
  j["status"] = status;
  if (!detail.empty()) j["detail"] = detail;
  // FromJson demands these keys under the same condition, so the two must change together.
  if (ok()) {
    j["end"] = end;
    j["seconds"] = seconds;
    j["playerRank"] = playerRank;
    j["bestRivalSize"] = bestRivalSize();
    if (const auto ratio = bestRivalRatio()) j["bestRivalRatio"] = *ratio;
    else j["bestRivalRatio"] = nullptr;
    j["rivalsAlive"] = rivalsAlive();
    j["leadChanges"] = leadChanges;
    j["groups"] = nlohmann::json::array();
    for (const Group& g : groups)
      j["groups"].push_back({{"name", g.name}, {"size", g.size}, {"kills", g.kills}, {"dead", g.dead}});
  }
  // Dumped without indentation and with line breaks in texts escaped, so a row stays on one line,
  // as the rows file needs.
  return j.dump();
}

std::optional<BatchRow> BatchRow::FromJson(const std::string& text) {
  if (!engine::JsonNestsWithin(text)) return std::nullopt;
  using nlohmann::json;
  // With exceptions off, text that is not JSON comes back as a discarded value.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // Numbers are checked before they are converted: a row from a file may hold anything.
  const auto count = [](const json& v, int& out) {
    if (!v.is_number_integer()) return false;
    // Parsed numbers of 0 or more are held unsigned, so 10000000 passes and 10000001 fails in the
    // first branch, while -1 goes to the second and fails there.
    const bool in = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxCount)
                                           : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= kMaxCount;
    if (!in) return false;
    out = static_cast<int>(v.get<std::int64_t>());
    return true;
  };
  // A missing key or a value of the wrong type throws from at(), get() or value(), and ends as no
  // row.
  try {
    BatchRow r;
    if (!j.at("seed").is_number_unsigned()) return std::nullopt;
    r.seed = j.at("seed").get<std::uint64_t>();
    r.status = j.at("status").get<std::string>();
    // Json() leaves out an empty detail, so its absence is no damage.
    r.detail = j.value("detail", std::string());
    if (r.ok()) {
      r.end = j.at("end").get<std::string>();
      const json& seconds = j.at("seconds");
      // Checked as a double, before the narrowing to float; a whole number such as 90 is accepted
      // too.
      if (!seconds.is_number() || !(seconds.get<double>() >= 0 && seconds.get<double>() <= kMaxSeconds))
        return std::nullopt;
      r.seconds = seconds.get<float>();
      // The rivals' figures follow from the groups; only the lead changes are the row's own.
      if (!count(j.at("playerRank"), r.playerRank) || !count(j.at("leadChanges"), r.leadChanges)) return std::nullopt;
      const json& groups = j.at("groups");
      if (!groups.is_array() || groups.size() > kMaxGroups) return std::nullopt;
      for (const json& g : groups) {
        Group group{g.at("name").get<std::string>(), 0, 0, g.at("dead").get<bool>()};
        if (!count(g.at("size"), group.size) || !count(g.at("kills"), group.kills)) return std::nullopt;
        r.groups.push_back(std::move(group));
      }
      if (r.playerRank > static_cast<int>(kMaxGroups)) return std::nullopt;
    }
    return r;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// Ten fixed columns, then four for each group: 2 groups make 18. Csv() must write its cells in
// this same order.
std::string BatchRow::CsvHeader(std::size_t groups) {
  std::string out =
      "seed,status,detail,end,seconds,player_rank,best_rival_size,best_rival_ratio,rivals_alive,lead_changes";
  for (std::size_t i = 0; i < groups; ++i) {
    const std::string n = std::to_string(i);
    out += ",name_" + n + ",size_" + n + ",kills_" + n + ",dead_" + n;
  }
  return out + "\n";
}

// Commas are written whether or not a value follows, so a failed row keeps blank cells and its
// columns still line up. Groups past `columns` are left out.
std::string BatchRow::Csv(std::size_t columns) const {
  // Built by appending: GCC 12 raises a false -Wrestrict alarm over chains of operator+.
  std::string out = std::to_string(seed);
  for (const std::string* text : {&status, &detail, &end}) {
    out += ',';
    out += CsvField(*text);
  }
  out += ',';
  if (ok()) {
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", static_cast<double>(seconds));
    out += number;
  }
  out += ',';
  if (ok()) out += std::to_string(playerRank);
  out += ',';
  if (ok()) out += std::to_string(bestRivalSize());
  out += ',';
  if (const auto ratio = bestRivalRatio()) {
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", *ratio);
    out += number;
  }
  out += ',';
  if (ok()) out += std::to_string(rivalsAlive());
  out += ',';
  if (ok()) out += std::to_string(leadChanges);
  for (std::size_t i = 0; i < columns; ++i) {
    if (i >= groups.size()) {
      // Four blank cells for a roster shorter than the widest one.
      out += ",,,,";
      continue;
    }
    const Group& g = groups[i];
    out += ',';
    out += CsvField(g.name);
    out += ',';
    out += std::to_string(g.size);
    out += ',';
    out += std::to_string(g.kills);
    out += g.dead ? ",1" : ",0";
  }
  out += '\n';
  return out;
}

std::string RowsJson(const std::vector<BatchRow>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? ",\n" : "\n") + rows[i].Json();
  return out + "\n]\n";
}

std::string RowsCsv(const std::vector<BatchRow>& rows) {
  // The widest row has to be known before the header is written; with failed rows alone there are
  // no group columns.
  std::size_t columns = 0;
  for (const BatchRow& r : rows) columns = std::max(columns, r.groups.size());
  std::string out = BatchRow::CsvHeader(columns);
  for (const BatchRow& r : rows) out += r.Csv(columns);
  return out;
}
