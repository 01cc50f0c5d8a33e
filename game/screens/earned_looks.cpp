/*
 * Holds the table of looks the player can earn, and the rules that test and describe what unlocks
 * each. EarnedLooks pairs every look with a LookUnlock; MetBy and Reason both switch on its need,
 * so a new kind of need must be added to both.
 */
#include "game/screens/earned_looks.h"

#include <memory>

// The bounds are inclusive: with an amount of 5 matches, 4 played keep the look locked and 5
// unlock it.
bool LookUnlock::MetBy(const PlayerProgress& record) const {
  switch (need) {
    case Need::Title: return record.bestScore >= amount;
    case Need::Matches: return record.matchesPlayed >= amount;
    case Need::Wins: return record.wins >= amount;
    case Need::KillsInAMatch: return record.bestKills >= amount;
    case Need::PeopleLed: return record.peopleLed >= amount;
  }
  // Reached only by a need outside the listed values, which then counts as not met.
  return false;
}

std::string LookUnlock::Reason() const {
  const std::string n = std::to_string(amount);
  switch (need) {
    case Need::Title: return "REACH " + PlayerProgress::TitleFor(amount).name;
    case Need::Matches: return "PLAY " + n + " MATCHES";
    case Need::Wins: return "WIN " + n + " MATCHES";
    case Need::KillsInAMatch: return n + " KILLS IN A MATCH";
    case Need::PeopleLed: return "LEAD " + n + " PEOPLE";
  }
  return {};
}

std::vector<EarnedLook> EarnedLooks() {
  struct Entry {
    const char* name;
    engine::Color color;
    LookUnlock unlock;
  };
  using Need = LookUnlock::Need;
  // Colours apart from the crowds' (the computer rows, the fill and the neutral grey): the
  // player's leader wears one of these alone.
  const Entry entries[] = {
      {"MINT", {0.55f, 1.00f, 0.72f}, {Need::Matches, 5}},
      {"TEAL", {0.00f, 0.48f, 0.45f}, {Need::Wins, 3}},
      {"RUBY", {0.62f, 0.02f, 0.22f}, {Need::KillsInAMatch, 5}},
      {"LIME", {0.72f, 1.00f, 0.00f}, {Need::PeopleLed, 1000}},
      {"GOLD", {0.83f, 0.64f, 0.16f}, {Need::Title, 150}},
  };
  // The order of the table matters: the skin choice stores a look by its position after the rows,
  // so moving an entry changes which look a stored choice means. Each call also makes new
  // materials.
  std::vector<EarnedLook> out;
  for (const Entry& e : entries)
    out.push_back({e.name, std::make_shared<engine::Material>(std::string(e.name) + " look", e.color), e.unlock});
  return out;
}
