#include "game/screens/mx_killed_by.h"

#include "engine/core/engine.h"
#include "game/player/kw_player_controller.h"

void Mx_KilledBy::KilledByMethod() {
  if (Killedname) Killedname->text = Kw_PlayerController::killedBy;
}

void Mx_KilledBy::Restart() {
  engine::Engine::Current().ReloadActiveScene();
}
