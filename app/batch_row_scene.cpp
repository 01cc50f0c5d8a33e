// BatchRow::FromScene, apart from the rest of the row: reading the scene needs the game, and what
// writes and reads rows (the merge, the rows file's fuzzer) builds without it.
#include <algorithm>

#include "app/batch_row.h"
#include "app/match_report.h"
#include "game/match/kw_game_manager.h"

BatchRow BatchRow::FromScene(std::uint64_t seed, float seconds, int leadChanges) {
  BatchRow r;
  r.seed = seed;
  r.seconds = seconds;
  r.leadChanges = leadChanges;
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) return Failed(seed, "failed", "no match manager in the scene");
  r.end = MatchEndName(manager->matchEnd);
  for (const GroupRef& g : manager->data) r.groups.push_back({g->LeaderName, g->GroupCount, g->KillCount, g->isDead});
  const auto ranking = manager->getFinalRakings();
  if (!manager->data.empty()) {
    const auto at = std::find(ranking.begin(), ranking.end(), manager->data[0]);
    if (at != ranking.end()) r.playerRank = static_cast<int>(at - ranking.begin()) + 1;
  }
  return r;
}
