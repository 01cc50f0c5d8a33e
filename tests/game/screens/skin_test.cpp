// The skin choice on the player's leader: wrapping at both ends, the keys, what it applies and
// what it stores, and the earned looks that a step passes over, saying why, until unlocked.
#include <climits>

#include "engine/platform/player_prefs.h"
#include "game/screens/kw_player_material_changer.h"
#include "game/screens/mx_menu.h"
#include "support/hud_scene.h"

using engine::Input;
using engine::KeyCode;
using engine::PlayerPrefs;

namespace {

// Each test clears or writes the preferences first, then calls Start, then presses keys and
// compares the selector's index, the stored value and the material really drawn.
class Skin : public HudScene {
 protected:
  /// Builds a 10-row scene with the stored choice (none when `stored` is null) and runs its
  /// first selection step.
  Kw_PlayerMaterialChanger& Start(const int* stored) {
    // Written before the scene loads, so the selector's first step already finds it. With null
    // nothing is written or erased, so a caller that wants a first run clears the preferences
    // itself.
    if (stored) PlayerPrefs::SetInt(Kw_PlayerMaterialChanger::kPreferenceKey, *stored);
    // One registration serves every Start in a test. The builder runs at each load and reads
    // earned_ through this, so it uses the values held at that moment.
    if (!registered_)
      engine.RegisterScene("Skin", [this] {
        BuildScene();
        auto* gm = engine::FindObjectOfType<Kw_GameManager>();  // not published until it is enabled
        // The selector sits on row 0's leader, the player. Its manager and earned looks are filled
        // in while the scene is still being built, ahead of the first step.
        auto& selector = gm->data[0]->groupLeader->AddComponent<Kw_PlayerMaterialChanger>();
        selector.KwGameMangerInstance = gm;
        selector.earnedLooks = earned_;
      });
    registered_ = true;
    rows_ = 10;
    EXPECT_TRUE(engine.LoadScene("Skin"));
    Step();
    // Fetched again after each load; a reference from an earlier Start belongs to the scene that
    // was replaced.
    return *player().GetComponent<Kw_PlayerMaterialChanger>();
  }
  // All keys go down before the one step, so they count as pressed in the same frame. An empty
  // list still runs a step.
  void Press(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) Input::PressKey(k);
    Step();
    for (KeyCode k : keys) Input::ReleaseKey(k);
  }
  bool registered_ = false;
  std::vector<EarnedLook> earned_;
  // The fallback of -100 matches no expected choice, so a value that was never stored fails the
  // comparison.
  int Stored() { return PlayerPrefs::GetInt(Kw_PlayerMaterialChanger::kPreferenceKey, -100); }
  // Reads what the renderer draws rather than what the row records, so a choice noted but not
  // applied is caught.
  const engine::Material* Worn() {
    return player().GetComponentInChildren<engine::SkinnedMeshRenderer>()->drawnMaterial();
  }
};

TEST_F(Skin, WrapsAtBothEndsAndAppliesTheChosenRowsLook) {
  struct Case {
    const char* what;
    int stored;  // -1: never stored
    std::initializer_list<KeyCode> keys;
    int chosen;
  };
  // Row 0 is the player's own, so choices run from 1 to 9. Right from 9 makes 10, past the end,
  // and wraps to 1; left from 1 makes 0 and wraps to 9. A stored 42 is above 9 and gives 1, while
  // -3 is below 1 and gives 9.
  const Case cases[] = {
      {"first run takes the last row", -1, {}, 9},
      {"right from 9 gives 1", 9, {KeyCode::E}, 1},
      {"left from 1 gives 9", 1, {KeyCode::Q}, 9},
      {"a stored value too large wraps to 1", 42, {}, 1},
      {"a stored 0 or less wraps to the last row", -3, {}, 9},
      {"Q and E in one frame cancel", 4, {KeyCode::Q, KeyCode::E}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerPrefs::DeleteAll();
    Kw_PlayerMaterialChanger& skin = Start(c.stored == -1 ? nullptr : &c.stored);
    Press(c.keys);
    EXPECT_EQ(skin.currentIndex, c.chosen);
    EXPECT_EQ(skin.lastIndex, c.chosen);
    EXPECT_EQ(Stored(), c.chosen);
    // The player's row takes over the chosen row's material, and the next check confirms that the
    // model wears it.
    EXPECT_EQ(row(0)->leaderMaterial, row(c.chosen)->leaderMaterial);
    EXPECT_EQ(Worn(), row(c.chosen)->leaderMaterial.get());
  }
}

TEST_F(Skin, AStoredChoiceAtEitherEndOfTheIntRangeWrapsWhenStepped) {
  struct Case {
    const char* what;
    int stored;
    KeyCode key;
    int chosen;
  };
  // A plain step would overflow at INT_MAX plus 1 or INT_MIN minus 1. The opposite steps stay in
  // range but far outside 1 to 9, so INT_MAX still ends at 1 and INT_MIN at 9, whichever key is
  // held.
  const Case cases[] = {
      {"the largest int stepped right", INT_MAX, KeyCode::E, 1},
      {"the largest int stepped left", INT_MAX, KeyCode::Q, 1},
      {"the smallest int stepped left", INT_MIN, KeyCode::Q, 9},
      {"the smallest int stepped right", INT_MIN, KeyCode::E, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerPrefs::DeleteAll();
    // Held from the first frame, as --press e@0 does: the step meets the stored value unwrapped.
    Input::PressKey(c.key);
    Kw_PlayerMaterialChanger& skin = Start(&c.stored);
    Input::ReleaseKey(c.key);
    EXPECT_EQ(skin.currentIndex, c.chosen);
    EXPECT_EQ(Stored(), c.chosen);
  }
}

TEST_F(Skin, TheChoiceIsStoredOnlyWhenItChanges) {
  const int stored = 4;
  Kw_PlayerMaterialChanger& skin = Start(&stored);
  // Written behind its back: a selector that rewrote every frame would put 4 back.
  PlayerPrefs::SetInt(Kw_PlayerMaterialChanger::kPreferenceKey, 7);
  // The two keys cancel, so the choice stays 4 while the selection still runs; the stored 7 must
  // survive this and the three idle steps.
  Press({KeyCode::Q, KeyCode::E});
  Step(3);
  EXPECT_EQ(Stored(), 7);
  // The step starts from the selector's own 4, not from the stored 7, so 5 is chosen and written.
  skin.rightButton();
  Step();
  EXPECT_EQ(Stored(), 5);
  EXPECT_EQ(Worn(), row(5)->leaderMaterial.get());
}

// Two earned looks after the nine rows, at choices 10 and 11.
class EarnedSkin : public Skin {
 protected:
  // Filled before any Start, because the scene builder copies the list into the selector.
  EarnedSkin() {
    earned_ = {{"MINT", std::make_shared<engine::Material>("mint"), {LookUnlock::Need::Matches, 5}},
               {"GOLD", std::make_shared<engine::Material>("gold"), {LookUnlock::Need::Title, 150}}};
  }
  // Looks the menu up on each call, since every Start loads the scene again.
  std::string Caption() { return Mx_Menu::instance->lookCaption->text; }
};

TEST_F(EarnedSkin, AStepPassesOverALockedLookAndTheMenuSaysWhatUnlocksIt) {
  struct Case {
    const char* what;
    int matchesPlayed, best;  // the record
    int stored;               // -1: never stored
    std::initializer_list<KeyCode> keys;
    int chosen;
    const char* caption;
  };
  const char* kCaption = "CHOOSE YOUR LOOK";
  // The note names the first locked look met in the direction of travel. Right from 9 meets 10
  // (MINT), then 11 (GOLD), and lands on 1, so it names MINT; left from 1 meets 11 first, so it
  // names GOLD. Landing on an unlocked look, or being moved off a stored one, leaves the plain
  // caption.
  const Case cases[] = {
      {"first run: the last row, quietly", 0, 0, -1, {}, 9, kCaption},
      {"right from 9 passes both", 0, 0, 9, {KeyCode::E}, 1, "MINT LOOK: PLAY 5 MATCHES"},
      {"left from 1 passes both", 0, 0, 1, {KeyCode::Q}, 9, "GOLD LOOK: REACH CITY CHIEF"},
      {"a stored look locked since is left, quietly", 0, 0, 10, {}, 1, kCaption},
      {"five matches unlock the first", 5, 0, 9, {KeyCode::E}, 10, kCaption},
      {"and the next is still passed", 5, 0, 10, {KeyCode::E}, 1, "GOLD LOOK: REACH CITY CHIEF"},
      {"a title unlocks the last", 0, 150, 1, {KeyCode::Q}, 11, kCaption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerPrefs::DeleteAll();
    // The record is written before the scene loads, because the very first step already has to
    // know which looks are locked.
    PlayerPrefs::SetInt("MatchesPlayed", c.matchesPlayed);
    PlayerPrefs::SetInt("BestScore", c.best);
    Kw_PlayerMaterialChanger& skin = Start(c.stored == -1 ? nullptr : &c.stored);
    Press(c.keys);
    EXPECT_EQ(skin.currentIndex, c.chosen);
    EXPECT_EQ(Stored(), c.chosen);
    // Choices from rows_ upwards index the earned list: with 10 rows, 10 is entry 0 (MINT) and 11
    // is entry 1 (GOLD).
    const engine::MaterialRef look = c.chosen >= rows_ ? earned_[static_cast<std::size_t>(c.chosen - rows_)].material
                                                       : row(c.chosen)->leaderMaterial;
    EXPECT_EQ(row(0)->leaderMaterial, look);
    EXPECT_EQ(Worn(), look.get());
    EXPECT_EQ(Caption(), c.caption);
  }
}

TEST_F(EarnedSkin, TheArrowsPassOverALockedLookTooAndTheNoteGivesWayToTheCaption) {
  const int stored = 9;
  Kw_PlayerMaterialChanger& skin = Start(&stored);
  // The arrow has no handle of its own here, so it is found by name among the play button's
  // siblings.
  Tap(*Mx_Menu::instance->playButton->transform().parent()->Find("Right")->gameObject().GetComponent<engine::Button>());
  EXPECT_EQ(skin.currentIndex, 1);
  EXPECT_EQ(Caption(), "MINT LOOK: PLAY 5 MATCHES");
  // The extra 0.1 seconds carries the clock clearly past the end of the note.
  StepSeconds(MenuScreen::kNoteSeconds + 0.1f);
  EXPECT_EQ(Caption(), "CHOOSE YOUR LOOK");
}

}  // namespace
