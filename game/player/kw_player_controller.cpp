#include "game/player/kw_player_controller.h"

#include <vector>

#include "engine/core/object.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_game_manager.h"

namespace {
void CollectActive(engine::Transform& t, std::vector<engine::Transform*>& out) {
  if (!t.gameObject().activeInHierarchy()) return;
  out.push_back(&t);
  for (engine::Transform* child : t.children()) CollectActive(*child, out);
}
}  // namespace

void Kw_PlayerController::Start() { killedBy.clear(); }

void Kw_PlayerController::SetUp() {
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager || manager->data.empty()) return;
  data = manager->data[0];
  data->groupLeader = gameObject();
  std::vector<engine::Transform*> tree;
  CollectActive(transform(), tree);
  for (engine::Transform* t : tree) {
    if (t->gameObject().name.find("Crown") == std::string::npos) continue;
    data->crownObj = t->gameObject();
    t->gameObject().SetActive(false);
  }
}

void Kw_PlayerController::startPlayer() {
  if (!data) return;
  if (data->indicatorInstance) data->indicatorInstance->setUpIndicator(data);
  data->isLeaderOnScreen = true;
}

void Kw_PlayerController::stopPlayer() {}
