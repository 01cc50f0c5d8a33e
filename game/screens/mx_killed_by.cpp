/*
 * Fills the panel shown at the player's death from the match manager's verdict or, when none has
 * been decided, from the standings at that moment.
 */
#include "game/screens/mx_killed_by.h"

#include <string>

#include "engine/core/engine.h"
#include "game/match/kw_game_manager.h"
#include "game/player/kw_player_controller.h"
#include "game/screens/mx_time_out.h"
#include "game/screens/mx_verdict.h"

void Mx_KilledBy::KilledByMethod() {
  // The killer's name and the progress line need no manager, so they are written before the early
  // return.
  if (Killedname) Killedname->text = Kw_PlayerController::killedBy;
  Mx_Verdict::WriteProgress(progressLine);
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager || manager->data.empty()) return;
  // A decided verdict is shown as it is, so the place is not worked out again from later
  // standings.
  if (manager->verdict.kind != MatchVerdict::Kind::None) {
    Mx_Verdict::Write(manager->verdict, verdictTitle, yourResult);
    return;
  }
  // Shown without a stop: the player's own row as it stands.
  const GroupRef& own = manager->data.front();
  const int place = Mx_TimeOut::PlaceOf(manager->getFinalRakings(), own);
  Mx_Verdict::Write(
      MatchVerdict::Decide(true, place, own->GroupCount, own->KillCount, Kw_PlayerController::killedBy, false),
      verdictTitle, yourResult);
}

void Mx_KilledBy::Restart() { engine::Engine::Current().ReloadActiveScene(); }
