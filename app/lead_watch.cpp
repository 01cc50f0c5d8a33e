#include "app/lead_watch.h"

#include <cstddef>

#include "game/match/kw_game_manager.h"

void LeadWatch::Observe(double matchSeconds) {
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) return;
  sizes_.clear();
  for (const GroupRef& g : manager->data) sizes_.push_back(g->isDead ? -1 : g->GroupCount);
  Observe(matchSeconds, sizes_);
}

void LeadWatch::Observe(double matchSeconds, const std::vector<int>& sizes) {
  // The largest living group; among equals the later row, as the game's own ranking has it.
  int largest = -1;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i] >= 0 && (largest < 0 || sizes[i] >= sizes[static_cast<std::size_t>(largest)]))
      largest = static_cast<int>(i);
  if (largest < 0) return;
  const bool holderAlive =
      holder_ >= 0 && static_cast<std::size_t>(holder_) < sizes.size() && sizes[static_cast<std::size_t>(holder_)] >= 0;
  // A holder that is still as large as any keeps the lead: only being overtaken takes it away.
  if (holderAlive && sizes[static_cast<std::size_t>(holder_)] >= sizes[static_cast<std::size_t>(largest)]) return;
  if (holder_ >= 0 && matchSeconds >= kGraceSeconds) ++changes_;
  holder_ = largest;
}
