// One match of a batch as a row: its seed, how it went (played, or why its worker failed), how
// it ended, the player's rank, how often the lead changed hands, every roster row's final size
// and kills, and what they say of the player's rivals. A worker sends its row to the batch as
// one line of JSON; the batch prints rows as JSON or CSV.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BatchRow {
  struct Group {
    std::string name;
    int size = 0;
    int kills = 0;
    bool dead = false;
  };
  std::uint64_t seed = 0;
  /// "ok" for a match played to its end, else why the row has no match: "crashed",
  /// "timed out", "stopped", "failed" (see `detail`).
  std::string status = "ok";
  std::string detail;
  /// "time-out", "killed", "last group standing", or "running" for a match that never ended.
  std::string end;
  float seconds = 0;
  /// 1 for the largest group at the end; 0 when unknown.
  int playerRank = 0;
  /// How often the largest living group changed hands after the grace time (LeadWatch).
  int leadChanges = 0;
  /// Roster rows in roster order: row 0 is the player's.
  std::vector<Group> groups;

  bool ok() const { return status == "ok"; }
  /// The player won: largest at the end and not killed.
  bool playerWon() const { return ok() && playerRank == 1 && end != "killed"; }
  /// The player's leader is alive at the end.
  bool playerSurvived() const { return ok() && end != "killed" && !groups.empty() && !groups[0].dead; }
  /// The largest final size among the computer groups (rows 1 on), dead ones' last sizes included.
  int bestRivalSize() const;
  /// The best rival's size over the player's, when the player survived (a player left with
  /// nobody counts as 1); nothing otherwise.
  std::optional<double> bestRivalRatio() const;
  /// Computer groups whose leader is alive at the end.
  int rivalsAlive() const;

  /// Reads the scene's match manager after a match; `seconds` as the session measured it.
  static BatchRow FromScene(std::uint64_t seed, float seconds, int leadChanges = 0);
  /// A row for a match that has no result.
  static BatchRow Failed(std::uint64_t seed, std::string status, std::string detail);

  std::string Json() const;
  /// Parses what Json() wrote; nothing for text that is not a row.
  static std::optional<BatchRow> FromJson(const std::string& text);
  /// The CSV header for rows of `groups` roster rows, and one row under it.
  static std::string CsvHeader(std::size_t groups);
  std::string Csv(std::size_t groups) const;
};

/// Rows as one JSON array, one row a line.
std::string RowsJson(const std::vector<BatchRow>& rows);
/// Rows as CSV with a header, as many group columns as the widest row has.
std::string RowsCsv(const std::vector<BatchRow>& rows);
