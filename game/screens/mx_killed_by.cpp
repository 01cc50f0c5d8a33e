/*
 * Fills the death panel with the killer's name and the player's result, using the time-out panel's
 * place lookup, and restarts by reloading the scene.
 */
#include "game/screens/mx_killed_by.h"

#include <string>

#include "engine/core/engine.h"
#include "game/match/kw_game_manager.h"
#include "game/player/kw_player_controller.h"
#include "game/screens/mx_time_out.h"

void Mx_KilledBy::KilledByMethod() {
  if (Killedname) Killedname->text = Kw_PlayerController::killedBy;
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!yourResult || !manager || manager->data.empty()) return;
  const GroupRef& own = manager->data.front();
  // Gives 0 if the final ranking lacks the first entry of data, which stands for the player.
  const int place = Mx_TimeOut::PlaceOf(manager->getFinalRakings(), own);
  yourResult->text = "YOUR RANK " + std::to_string(place) + "   SIZE " + std::to_string(own->GroupCount) + "   KILLS " +
                     std::to_string(own->KillCount);
}

void Mx_KilledBy::Restart() { engine::Engine::Current().ReloadActiveScene(); }
