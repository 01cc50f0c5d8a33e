#include "game/screens/menu.h"

#include "engine/core/engine.h"
#include "game/screens/kw_player_material_changer.h"

void menu::StartAction() { engine::Engine::Current().LoadScene(kGameSceneIndex); }

void menu::Left() {
  if (auto* selector = engine::FindObjectOfType<Kw_PlayerMaterialChanger>()) selector->leftButton();
}

void menu::Right() {
  if (auto* selector = engine::FindObjectOfType<Kw_PlayerMaterialChanger>()) selector->rightButton();
}
