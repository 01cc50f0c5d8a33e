// A ranking board: the live top three of the standings, each line "Name  12" in its group's
// colour. Hides a dummy Play button once a match runs. Reads the standings only.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/match/kw_game_manager.h"

class Kw_RankingUi : public engine::Component {
 public:
  engine::Handle<engine::Object> dummyPlaybutton;
  engine::Handle<engine::Text> firstText, secondText, thirdText;
  /// The standings as last read.
  std::shared_ptr<Kw_GameManager::GroupList> data;

  /// Writes `row` as a ranking line: its LeaderName, two spaces, its GroupCount, in its colour.
  static void WriteLine(const engine::Handle<engine::Text>& label, const Kw_GroupData& row);
  /// Lines 1 and 2 once two groups stand, line 3 once three do; a line not filled keeps its text.
  static void WriteTopThree(const Kw_GameManager::GroupList& rows, const engine::Handle<engine::Text>& first,
                            const engine::Handle<engine::Text>& second, const engine::Handle<engine::Text>& third);

 protected:
  void Start() override;
  void Update() override;
};
