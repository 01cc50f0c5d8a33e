// The skin choice on the player's leader: wrapping at both ends, the keys, what it applies and
// what it stores.
#include <climits>

#include "engine/platform/player_prefs.h"
#include "game/screens/kw_player_material_changer.h"
#include "support/hud_scene.h"

using engine::Input;
using engine::KeyCode;
using engine::PlayerPrefs;

namespace {

class Skin : public HudScene {
 protected:
  /// Builds a 10-row scene with the stored choice (none when `stored` is null) and runs its
  /// first selection step.
  Kw_PlayerMaterialChanger& Start(const int* stored) {
    if (stored) PlayerPrefs::SetInt(Kw_PlayerMaterialChanger::kPreferenceKey, *stored);
    if (!registered_)
      engine.RegisterScene("Skin", [this] {
        BuildScene();
        auto* gm = engine::FindObjectOfType<Kw_GameManager>();  // not published until it is enabled
        gm->data[0]->groupLeader->AddComponent<Kw_PlayerMaterialChanger>().KwGameMangerInstance = gm;
      });
    registered_ = true;
    rows_ = 10;
    EXPECT_TRUE(engine.LoadScene("Skin"));
    Step();
    return *player().GetComponent<Kw_PlayerMaterialChanger>();
  }
  void Press(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) Input::PressKey(k);
    Step();
    for (KeyCode k : keys) Input::ReleaseKey(k);
  }
  bool registered_ = false;
  int Stored() { return PlayerPrefs::GetInt(Kw_PlayerMaterialChanger::kPreferenceKey, -100); }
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
  Press({KeyCode::Q, KeyCode::E});
  Step(3);
  EXPECT_EQ(Stored(), 7);
  skin.rightButton();
  Step();
  EXPECT_EQ(Stored(), 5);
  EXPECT_EQ(Worn(), row(5)->leaderMaterial.get());
}

}  // namespace
