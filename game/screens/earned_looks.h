// The looks the player earns, beyond the computer rows' looks that are free to take: each
// unlocks at a title or a milestone of the player's record and says what unlocks it.
#pragma once

#include <string>
#include <vector>

#include "engine/render/material.h"
#include "game/match/player_progress.h"

struct LookUnlock {
  enum class Need { Title, Matches, Wins, KillsInAMatch, PeopleLed };
  Need need = Need::Matches;
  /// The count needed; for a title, the best score that earns it.
  int amount = 0;

  bool MetBy(const PlayerProgress& record) const;
  /// What unlocks it, as the menu says it: "REACH CITY CHIEF", "PLAY 5 MATCHES", "WIN 3 MATCHES",
  /// "5 KILLS IN A MATCH", "LEAD 1000 PEOPLE".
  std::string Reason() const;
};

struct EarnedLook {
  /// The look's name as the menu says it ("MINT").
  std::string name;
  engine::MaterialRef material;
  LookUnlock unlock;
};

/// The game's earned looks, each with a material of its own, in the order the skin choice
/// steps through them after the free ones.
std::vector<EarnedLook> EarnedLooks();
