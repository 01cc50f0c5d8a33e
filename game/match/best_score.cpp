/*
 * Reads and raises the stored best score; an equal score counts as no improvement.
 */
#include "game/match/best_score.h"

#include <algorithm>

#include "engine/platform/player_prefs.h"

int BestScore::Get() { return std::max(0, engine::PlayerPrefs::GetInt(kKey, 0)); }

bool BestScore::Offer(int score) {
  if (score <= Get()) return false;
  engine::PlayerPrefs::SetInt(kKey, score);
  return true;
}
