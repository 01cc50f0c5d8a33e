#include "game/screens/mx_in_game.h"

#include <string>

#include "engine/core/engine.h"
#include "game/screens/kw_ranking_ui.h"

void Mx_InGame::Start() {
  gm = engine::FindObjectOfType<Kw_GameManager>();
  if (gm) data = gm->sortedDataForUI;
  gt = engine::FindObjectOfType<Kw_GameTimer>();
}

void Mx_InGame::FirstStep() {
  if (!Kw_GameManager::isGameStarted) return;
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) return;
  // Re-read every time: each standings tick puts a new list in place.
  data = manager->sortedDataForUI;
  if (!data || data->empty()) return;
  Kw_RankingUi::WriteTopThree(*data, player1, player2, player3);
  // The swatches follow their lines: a line the standings do not fill keeps its look too.
  const engine::Handle<engine::Image>* looks[] = {&look1, &look2, &look3};
  const std::size_t filled = data->size() >= 3 ? 3 : data->size() >= 2 ? 2 : 0;
  for (std::size_t i = 0; i < filled; ++i)
    if (*looks[i] && (*data)[i]->leaderMaterial) (*looks[i])->color = (*data)[i]->leaderMaterial->color;
  if (killNumTxt) killNumTxt->text = std::to_string(data->front()->KillCount);
  if (timeTxt && gt && gt->timeText) timeTxt->text = gt->timeText->text;
}
