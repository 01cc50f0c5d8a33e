/*
 * Keeps the lifetime counts as integers in the preferences and derives titles from the best score.
 * Count takes a snapshot through Get, adds one ended match to it and writes back the counts that
 * match affects; the best score is only read here. The title functions store nothing and walk one
 * table, which must stay in ascending order for them to work.
 */
#include "game/match/player_progress.h"

#include <algorithm>
#include <climits>

#include "engine/platform/player_prefs.h"
#include "game/match/best_score.h"

namespace {
int Stored(const char* key) { return std::max(0, engine::PlayerPrefs::GetInt(key, 0)); }
// The room left is tested before adding, since signed overflow is undefined: INT_MAX - 1 plus 5
// gives INT_MAX. A negative b adds nothing.
int Plus(int a, int b) { return b > 0 && a > INT_MAX - b ? INT_MAX : a + std::max(0, b); }
}  // namespace

PlayerProgress PlayerProgress::Get() {
  PlayerProgress p;
  p.matchesPlayed = Stored(kMatchesKey);
  p.wins = Stored(kWinsKey);
  p.bestKills = Stored(kBestKillsKey);
  p.peopleLed = Stored(kPeopleLedKey);
  p.bestScore = BestScore::Get();
  return p;
}

// Must run once per ended match, because a second call with the same verdict adds to the totals
// again.
void PlayerProgress::Count(const MatchVerdict& verdict) {
  const PlayerProgress p = Get();
  engine::PlayerPrefs::SetInt(kMatchesKey, Plus(p.matchesPlayed, 1));
  if (verdict.kind == MatchVerdict::Kind::Win) engine::PlayerPrefs::SetInt(kWinsKey, Plus(p.wins, 1));
  if (verdict.kills > p.bestKills) engine::PlayerPrefs::SetInt(kBestKillsKey, verdict.kills);
  // A caught player leads nobody at the end.
  if (verdict.kind != MatchVerdict::Kind::Caught && verdict.size > 0)
    engine::PlayerPrefs::SetInt(kPeopleLedKey, Plus(p.peopleLed, verdict.size));
}

const std::vector<PlayerTitle>& PlayerProgress::Titles() {
  // A first match usually ends with a crowd of a few dozen; the top takes a city-sized one.
  static const std::vector<PlayerTitle> titles = {
      {"ROOKIE", 0},       {"STREET LEADER", 20}, {"CROWD CAPTAIN", 50},
      {"BLOCK BOSS", 100}, {"CITY CHIEF", 150},   {"LEGEND", 250},
  };
  return titles;
}

const PlayerTitle& PlayerProgress::TitleFor(int bestScore) {
  const auto& titles = Titles();
  // Starting at row 0 gives even a negative score a title. A score of 60 passes 20 and 50, stops
  // before 100 and gives CROWD CAPTAIN.
  std::size_t i = 0;
  while (i + 1 < titles.size() && bestScore >= titles[i + 1].bestScore) ++i;
  return titles[i];
}

const PlayerTitle* PlayerProgress::NextTitle(int bestScore) {
  for (const PlayerTitle& t : Titles())
    if (t.bestScore > bestScore) return &t;
  return nullptr;
}

std::string PlayerProgress::NextTitleLine(int bestScore) {
  const PlayerTitle* next = NextTitle(bestScore);
  if (!next) return "TOP TITLE: " + TitleFor(bestScore).name;
  return "NEXT TITLE: " + next->name + " AT " + std::to_string(next->bestScore) + " (" +
         std::to_string(next->bestScore - std::max(0, bestScore)) + " TO GO)";
}
