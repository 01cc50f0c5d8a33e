/*
 * Copies the result of a match from Kw_GameManager into the panel's labels.
 * Mx_UIManager::ShowTimeOut shows the panel first and then calls TimeOutPanelActivate, which
 * writes the caption, hands the verdict and progress labels to Mx_Verdict, and fills the table
 * from the final ranking. PlaceOf then decides whether the player's own line is needed. A label
 * whose handle is null is skipped.
 */
#include "game/screens/mx_time_out.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "game/match/kw_game_manager.h"
#include "game/screens/mx_verdict.h"

engine::Handle<Mx_TimeOut> Mx_TimeOut::instance;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { Mx_TimeOut::instance = nullptr; }};
}  // namespace

void Mx_TimeOut::TimeOutPanelActivate() {
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) return;
  // Without a recorded end the caption keeps its text; an end other than LastGroupStanding reads
  // as time up.
  if (endCaption && manager->matchEnd != MatchEnd::None)
    endCaption->text = manager->matchEnd == MatchEnd::LastGroupStanding ? "LAST CROWD STANDING" : "TIME UP!";
  Mx_Verdict::Write(manager->verdict, verdictTitle, verdictDetails);
  Mx_Verdict::WriteProgress(progressLine);
  const Kw_GameManager::GroupList ranking = manager->getFinalRakings();
  // The loop below reads rows 0 to 2 unchecked. On this return the caption and verdict are already
  // written, while the table and the player's line stay as they were.
  if (ranking.size() < 3) {
    engine::Log::Error("Mx_TimeOut: the ranking has fewer than three groups");
    return;
  }
  const engine::Handle<engine::Text>* names[] = {&name1, &name2, &name3};
  const engine::Handle<engine::Text>* sizes[] = {&rank1, &rank2, &rank3};
  const engine::Handle<engine::Text>* kills[] = {&kill1, &kill2, &kill3};
  for (int i = 0; i < 3; ++i) {
    const Kw_GroupData& row = *ranking[static_cast<std::size_t>(i)];
    if (*names[i]) (*names[i])->text = row.LeaderName;
    if (*sizes[i]) (*sizes[i])->text = std::to_string(row.GroupCount);
    if (*kills[i]) (*kills[i])->text = std::to_string(row.KillCount);
  }
  // The first entry of the manager's data is taken as the player's row. Place 5 shows the line and
  // reads ranking[4]; places 0 to 3 hide it.
  const int place = manager->data.empty() ? 0 : PlaceOf(ranking, manager->data.front());
  const bool below = place > 3;  // 0: the player has no row
  if (yourLine) yourLine->SetActive(below);
  if (!below) return;
  const Kw_GroupData& own = *ranking[static_cast<std::size_t>(place - 1)];
  if (yourPlace) yourPlace->text = std::to_string(place);
  if (yourName) yourName->text = own.LeaderName;
  if (yourSize) yourSize->text = std::to_string(own.GroupCount);
  if (yourKills) yourKills->text = std::to_string(own.KillCount);
}

int Mx_TimeOut::PlaceOf(const Kw_GameManager::GroupList& ranking, const GroupRef& row) {
  for (std::size_t i = 0; i < ranking.size(); ++i)
    if (ranking[i] == row) return static_cast<int>(i) + 1;
  return 0;
}

void Mx_TimeOut::Restart() { engine::Engine::Current().ReloadActiveScene(); }
