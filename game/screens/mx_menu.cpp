#include "game/screens/mx_menu.h"

#include "engine/core/engine.h"
#include "engine/core/static_reset.h"
#include "game/match/kw_game_manager.h"
#include "game/screens/kw_player_material_changer.h"

engine::Handle<Mx_Menu> Mx_Menu::instance;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { Mx_Menu::instance = nullptr; }};
}  // namespace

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
