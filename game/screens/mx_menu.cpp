#include "game/screens/mx_menu.h"

#include "engine/core/engine.h"
#include "game/match/kw_game_manager.h"
#include "game/screens/kw_player_material_changer.h"

void Mx_Menu::StartAction() {
  // A match started by key leaves the menu up; a second start would place every leader twice.
  if (_kwGameManager && !Kw_GameManager::isGameStarted) _kwGameManager->StartGame();
}

void Mx_Menu::Left() {
  if (auto* selector = engine::FindObjectOfType<Kw_PlayerMaterialChanger>()) selector->currentIndex -= 1;
}

void Mx_Menu::Right() {
  if (auto* selector = engine::FindObjectOfType<Kw_PlayerMaterialChanger>()) selector->currentIndex += 1;
}
