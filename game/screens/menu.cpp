#include "game/screens/menu.h"

#include "engine/core/engine.h"
#include "engine/core/static_reset.h"
#include "game/screens/kw_player_material_changer.h"

engine::Handle<menu> menu::instance;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { menu::instance = nullptr; }};
}  // namespace

void menu::StartAction() { engine::Engine::Current().LoadScene(kGameSceneIndex); }

void menu::Left() {
  if (auto* selector = engine::FindObjectOfType<Kw_PlayerMaterialChanger>()) selector->leftButton();
}

void menu::Right() {
  if (auto* selector = engine::FindObjectOfType<Kw_PlayerMaterialChanger>()) selector->rightButton();
}
