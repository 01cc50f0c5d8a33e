/*
 * Writes a slice's rows as text and reads such text back strictly, in the order it was written.
 * The parser works out from the header which combination and seed the next line must hold, so a
 * missing, doubled or misplaced row is found at its line. SpecJson and SpecFrom mirror each other,
 * as do RowsFileText and ParseRowsFile, and a change to one side needs the same change on the
 * other. Errors are worded to follow a file's name, which ReadRowsFile puts in front.
 */
#include "app/batch_rows_file.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/file_read.h"

namespace {
// The parser refuses every other number, so raise it when the layout changes.
constexpr int kVersion = 1;
/// The most combinations a sweep plays, as the command line allows.
constexpr std::size_t kMaxCombinations = 1000;
// Together with the limit on combinations this keeps the expected rows of a file to 1000 * 100000
// = 100 million at most.
constexpr int kMaxMatches = 100000;

using nlohmann::json;

/// A whole number from `lo` to `hi` (lo >= 0); false when it is of another kind or out of range.
bool WholeValue(const json& v, std::int64_t lo, std::int64_t hi, int& out) {
  // A number written as 3.0 is held as floating point and is refused here.
  if (!v.is_number_integer()) return false;
  const bool in = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                         : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
  if (!in) return false;
  out = static_cast<int>(v.get<std::int64_t>());
  // The unsigned branch tested only the upper end: with `lo` 64, a value of 20 gets this far and
  // fails here. `out` is already overwritten then, so it means nothing after a false.
  return out >= lo;
}

/// The same at `key` of the object `j`; false when it is missing.
bool Whole(const json& j, const char* key, std::int64_t lo, std::int64_t hi, int& out) {
  const auto it = j.find(key);
  return it != j.end() && WholeValue(*it, lo, hi, out);
}

// Keeps the keys in the order given here, for people reading the file; SpecFrom finds them by
// name.
nlohmann::ordered_json SpecJson(const BatchSpec& b) {
  nlohmann::ordered_json sweep = nlohmann::ordered_json::array();
  for (const SweepAxis& a : b.sweep) sweep.push_back({{"key", a.key}, {"values", a.values}});
  return {{"firstSeed", b.firstSeed},
          {"matches", b.matches},
          {"player", b.player},
          {"leaders", b.leaders},
          {"people", b.people},
          {"fps", b.fps},
          {"windowWidth", b.windowWidth},
          {"windowHeight", b.windowHeight},
          {"sweep", sweep},
          {"settings", b.settings}};
}

/// The batch of a header; false when anything in it is missing or out of range.
bool SpecFrom(const json& j, BatchSpec& b) {
  // Fills `b` as it goes and appends to its sweep, so pass a fresh one and drop it when the result
  // is false.
  if (!j.is_object()) return false;
  const auto seed = j.find("firstSeed");
  // The whole unsigned 64-bit range is allowed; negative and fractional seeds are not.
  if (seed == j.end() || !seed->is_number_unsigned()) return false;
  b.firstSeed = seed->get<std::uint64_t>();
  // Leaders, people and fps may be 0, which stands for the default, but the screen must have a
  // real size.
  if (!Whole(j, "matches", 1, kMaxMatches, b.matches) || !Whole(j, "leaders", 0, 10, b.leaders) ||
      !Whole(j, "people", 0, 20000, b.people) || !Whole(j, "fps", 0, 1000, b.fps) ||
      !Whole(j, "windowWidth", 64, 8192, b.windowWidth) || !Whole(j, "windowHeight", 64, 8192, b.windowHeight))
    return false;
  const auto player = j.find("player");
  const auto settings = j.find("settings");
  const auto sweep = j.find("sweep");
  if (player == j.end() || !player->is_string() || settings == j.end() || !settings->is_string() || sweep == j.end() ||
      !sweep->is_array())
    return false;
  b.player = player->get<std::string>();
  b.settings = settings->get<std::string>();
  if (b.player.empty()) return false;
  std::size_t combinations = 1;
  for (const json& axis : *sweep) {
    if (!axis.is_object()) return false;
    const auto key = axis.find("key");
    const auto values = axis.find("values");
    // An axis without values would make the product of combinations 0, and the file would then
    // expect no rows.
    if (key == axis.end() || !key->is_string() || values == axis.end() || !values->is_array() || values->empty())
      return false;
    combinations *= values->size();
    // Tested after each axis, so the product cannot grow through many axes until it overflows.
    if (combinations > kMaxCombinations) return false;
    SweepAxis a{key->get<std::string>(), {}};
    for (const json& v : *values) {
      if (!v.is_string()) return false;
      a.values.push_back(v.get<std::string>());
    }
    b.sweep.push_back(std::move(a));
  }
  return true;
}

// Both ends are included: first seed 5 with 3 matches gives "5 to 7". The unsigned sum wraps past
// the largest seed, as the parser's seeds do.
std::string SeedSpan(const BatchSpec& b) {
  char text[64];
  std::snprintf(text, sizeof text, "%llu to %llu", static_cast<unsigned long long>(b.firstSeed),
                static_cast<unsigned long long>(b.firstSeed + static_cast<std::uint64_t>(b.matches) - 1));
  return text;
}

std::string CountOr(int n, const char* none) { return n ? std::to_string(n) : none; }

// An axis `a` with values 1 and 2 and an axis `b` with value 3 give "a=1,2 b=3".
std::string SweepText(const std::vector<SweepAxis>& axes) {
  if (axes.empty()) return "none";
  std::string out;
  for (const SweepAxis& a : axes) {
    if (!out.empty()) out += ' ';
    out += a.key + "=";
    for (std::size_t i = 0; i < a.values.size(); ++i) out += (i ? "," : "") + a.values[i];
  }
  return out;
}

/// The lines of `text`, the last one without its line break when the text ends mid-line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}
}  // namespace

std::size_t BatchSpec::combinations() const {
  // Starts at 1 so that no axes give one combination; axes of 2 and 3 values give 6.
  std::size_t n = 1;
  for (const SweepAxis& a : sweep) n *= a.values.size();
  return n;
}

// Compares in a fixed order and words only the first difference, with the other batch's value
// before this one's. The slice is no part of the comparison, since slices of one batch differ in
// it.
std::string BatchSpec::Difference(const BatchSpec& o) const {
  if (o.firstSeed != firstSeed || o.matches != matches)
    return "its seeds are " + SeedSpan(o) + ", not " + SeedSpan(*this);
  if (o.player != player) return "its player is " + o.player + ", not " + player;
  if (o.leaders != leaders)
    return "its leaders are " + CountOr(o.leaders, "the scene's") + ", not " + CountOr(leaders, "the scene's");
  if (o.people != people)
    return "its people are " + CountOr(o.people, "the scene's") + ", not " + CountOr(people, "the scene's");
  if (o.fps != fps) return "its frame rate is " + CountOr(o.fps, "the game's") + ", not " + CountOr(fps, "the game's");
  if (o.windowWidth != windowWidth || o.windowHeight != windowHeight)
    return "its screen is " + std::to_string(o.windowWidth) + "x" + std::to_string(o.windowHeight) + ", not " +
           std::to_string(windowWidth) + "x" + std::to_string(windowHeight);
  // Pairs and vectors compare element by element, so the same axes or values in another order
  // count as another sweep.
  const auto axes = [](const std::vector<SweepAxis>& s) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const SweepAxis& a : s) out.emplace_back(a.key, a.values);
    return out;
  };
  if (axes(o.sweep) != axes(sweep)) return "its sweep is " + SweepText(o.sweep) + ", not " + SweepText(sweep);
  // Only checksums are at hand here, so the message cannot say which setting differs.
  if (o.settings != settings) return "its matches read other settings";
  return "";
}

std::string TextChecksum(const std::string& text) {
  // FNV-1a: enough to tell two settings files apart, not a guard against forgery.
  std::uint64_t h = 14695981039346656037ull;
  // Bytes are taken as unsigned so that those above 127 are not sign-extended into the hash; the
  // multiplication is meant to wrap at 64 bits.
  for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  // Sixteen digits, padded with zeros, and the terminator fill the 17 bytes.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// Expects what the parser will demand, without checking it: one list for each combination, rows in
// seed order, and a slice numbered from 1, with 1/1 for the whole batch.
std::string RowsFileText(const RowsFile& file) {
  // In the order a reader looks for them: what the file is first.
  const nlohmann::ordered_json header = {
      {"throngBatchRows", kVersion}, {"batch", SpecJson(file.batch)}, {"slice", {file.slice.index, file.slice.count}}};
  std::string out = header.dump() + "\n";
  std::size_t rows = 0;
  for (std::size_t c = 0; c < file.rows.size(); ++c)
    for (const BatchRow& r : file.rows[c]) {
      // The row as the batch prints it, with its combination in front.
      const std::string row = r.Json();
      // The row's own opening brace is dropped and replaced: {"seed":7,"status":"crashed"} of
      // combination 2 becomes {"combination":2,"seed":7,"status":"crashed"}.
      out += "{\"combination\":" + std::to_string(c) + "," + row.substr(1) + "\n";
      ++rows;
    }
  out += json{{"endOfRows", rows}}.dump() + "\n";
  return out;
}

std::optional<RowsFile> ParseRowsFile(const std::string& text, std::string& error) {
  const std::vector<std::string_view> lines = Lines(text);
  // The writer ends every line with a break, so a text without a final one was cut, even if its
  // last line happens to parse.
  const bool lastLineWhole = !text.empty() && text.back() == '\n';
  if (lines.empty()) {
    error = "is empty, not a batch's rows";
    return std::nullopt;
  }
  // A line that may be read: not the last one of a text that ends mid-line.
  const auto whole = [&](std::size_t i) { return i < lines.size() && (i + 1 < lines.size() || lastLineWhole); };
  const json header = json::parse(lines[0], nullptr, false);
  if (header.is_discarded() || !header.is_object() || !header.contains("throngBatchRows")) {
    // A header that lacks only its line break passes this test and is reported below as cut short
    // after 0 rows.
    error = whole(0) ? "is not a batch's rows (its first line is no rows header)" : "is cut short in its first line";
    return std::nullopt;
  }
  // Tested before the other header fields, so a file with another layout is named as such and not
  // called damaged.
  if (header["throngBatchRows"] != kVersion) {
    error = "holds rows of another version (" + header["throngBatchRows"].dump() + "; this program reads " +
            std::to_string(kVersion) + ")";
    return std::nullopt;
  }
  RowsFile file;
  const auto slice = header.find("slice");
  // SpecFrom has to run before the slice is checked, because it fills in the matches that limit
  // the slice count: 10 matches allow at most 10 slices.
  if (!header.contains("batch") || !SpecFrom(header["batch"], file.batch) || slice == header.end() ||
      !slice->is_array() || slice->size() != 2 || !WholeValue((*slice)[0], 1, kMaxMatches, file.slice.index) ||
      !WholeValue((*slice)[1], 1, file.batch.matches, file.slice.count) || file.slice.index > file.slice.count) {
    error = "has a damaged header (line 1)";
    return std::nullopt;
  }

  // The slice's seeds in the order the batch keeps its rows: by seed, also where they wrap.
  const SliceRange range = SliceOf(file.batch.matches, file.slice);
  std::vector<std::uint64_t> seeds;
  for (int i = range.begin; i < range.end; ++i) seeds.push_back(file.batch.firstSeed + static_cast<std::uint64_t>(i));
  std::sort(seeds.begin(), seeds.end());
  const std::size_t combinations = file.batch.combinations();
  const std::size_t total = combinations * seeds.size();
  file.rows.resize(combinations);
  // `line` is an index into `lines`, where 0 was the header; messages count from 1, hence the + 1
  // in `at`.
  std::size_t line = 1, read = 0;
  const auto at = [&] { return "line " + std::to_string(line + 1); };
  for (std::size_t c = 0; c < combinations; ++c)
    for (const std::uint64_t seed : seeds) {
      // Must come before lines[line] is touched, as it also guards against running off the end.
      if (!whole(line)) {
        error = "is cut short after " + std::to_string(read) + " of " + std::to_string(total) + " rows";
        return std::nullopt;
      }
      const json j = json::parse(lines[line], nullptr, false);
      std::optional<BatchRow> row;
      // FromJson passes over the extra "combination" key, which is why it is read from `j`
      // instead.
      if (j.is_object() && j.contains("combination")) row = BatchRow::FromJson(std::string(lines[line]));
      if (!row) {
        // An end line met early means that rows are absent, though the text itself was not cut.
        error = j.is_object() && j.contains("endOfRows")
                    ? "ends after " + std::to_string(read) + " of its " + std::to_string(total) + " rows (" + at() + ")"
                    : "is damaged: " + at() + " is not a row";
        return std::nullopt;
      }
      // Where seeds 3 and 4 are due, a second row for seed 3 is refused in the place of seed 4, so
      // no seed is counted twice.
      if (j["combination"] != c || row->seed != seed) {
        error = "is damaged: " + at() + " holds seed " + std::to_string(row->seed) + " of combination " +
                j["combination"].dump() + " where seed " + std::to_string(seed) + " of combination " +
                std::to_string(c) + " belongs";
        return std::nullopt;
      }
      file.rows[c].push_back(std::move(*row));
      ++read;
      ++line;
    }
  if (!whole(line)) {
    error = "is cut short after its " + std::to_string(total) + " rows (no end line)";
    return std::nullopt;
  }
  const json end = json::parse(lines[line], nullptr, false);
  // The count must agree with the header's total, and the line may hold nothing else.
  if (!end.is_object() || end.size() != 1 || !end.contains("endOfRows") || end["endOfRows"] != total) {
    error = "is damaged: " + at() + " is not the end line of " + std::to_string(total) + " rows";
    return std::nullopt;
  }
  // Even a blank line after the end line is refused.
  if (line + 1 != lines.size()) {
    error = "is damaged: it goes on after its end line (line " + std::to_string(line + 2) + ")";
    return std::nullopt;
  }
  return file;
}

std::optional<RowsFile> ReadRowsFile(const std::string& path, std::string& error) {
  std::string text;
  const engine::FileReadResult read = engine::ReadSmallFile(path, kMaxRowsFileBytes, text);
  if (!read.ok()) {
    // A missing file gets its own wording; other failures carry the reader's reason.
    error = path + " " + (read.status == engine::FileReadStatus::Missing ? std::string("is missing") : read.reason);
    return std::nullopt;
  }
  std::optional<RowsFile> file = ParseRowsFile(text, error);
  if (!file) error = path + " " + error;
  return file;
}
