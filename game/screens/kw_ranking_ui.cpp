/*
 * Shows the leading groups as name and count lines, read afresh from the manager's list each frame
 * once the game has started.
 */
#include "game/screens/kw_ranking_ui.h"

#include <charconv>

void Kw_RankingUi::WriteLine(const engine::Handle<engine::Text>& label, const Kw_GroupData& row) {
  engine::Text* t = label.Get();
  if (!t) return;
  // Rewritten every step: built in place so a steady frame reuses the label's buffer.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, row.GroupCount).ptr;
  t->text.assign(row.LeaderName);
  t->text.append("  ");
  // to_chars writes no terminator, so the returned end pointer bounds the digits.
  t->text.append(digits, end);
  t->color = row.groupColor;
}

void Kw_RankingUi::WriteTopThree(const Kw_GameManager::GroupList& rows, const engine::Handle<engine::Text>& first,
                                 const engine::Handle<engine::Text>& second,
                                 const engine::Handle<engine::Text>& third) {
  // Takes the rows in the order given, without sorting. With fewer than two rows the labels keep
  // their text; with exactly two, only the third does.
  if (rows.size() >= 2) {
    WriteLine(first, *rows[0]);
    WriteLine(second, *rows[1]);
  }
  if (rows.size() >= 3) WriteLine(third, *rows[2]);
}

void Kw_RankingUi::Start() {
  // Blanks the labels so that no placeholder text shows before the first ranking.
  for (const auto* label : {&firstText, &secondText, &thirdText})
    if (*label) (*label)->text.clear();
}

void Kw_RankingUi::Update() {
  if (!Kw_GameManager::isGameStarted) return;
  if (dummyPlaybutton) dummyPlaybutton->SetActive(false);
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) return;
  data = manager->sortedDataForUI;
  if (data) WriteTopThree(*data, firstText, secondText, thirdText);
}
