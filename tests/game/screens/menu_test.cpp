// The main menu as a player meets it: labels, the sound switch, the skin arrows, the privacy
// link and Play, all pressed through touches on their buttons.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "game/match/difficulty.h"
#include "game/screens/kw_player_material_changer.h"
#include "game/screens/menu.h"
#include "game/screens/mx_in_game.h"
#include "game/screens/mx_menu.h"
#include "game/screens/palette_switch.h"
#include "support/hud_scene.h"

namespace {

/// Notes whether the match was already running when its panel was shown.
class ShownProbe : public engine::Component {
 public:
  int shows = 0;
  // Starts true, so the false expected after Play can come only from OnEnable having run before
  // the match flag went up.
  bool matchRunningWhenShown = true;

 protected:
  // The probe is added while its panel is hidden, so the first call comes when Play shows the
  // panel.
  void OnEnable() override {
    ++shows;
    matchRunningWhenShown = Kw_GameManager::isGameStarted;
  }
};

class Menu : public HudScene {
 protected:
  // Looked up afresh on each call, because the tests reload the scene and then read the new menu
  // through it.
  Mx_Menu& menu() { return *Mx_Menu::instance; }
  /// The button under the menu panel with this name.
  engine::Button& ButtonNamed(const std::string& name) {
    // The name alone is not enough: the button must also sit under the menu panel, so one of the
    // same name on another panel is passed over.
    for (engine::Button* b : engine.FindObjectsOfType<engine::Button>())
      if (b->gameObject().name == name && b->transform().IsChildOf(ui().menuPanel->transform())) return *b;
    ADD_FAILURE() << "no button " << name;
    // A reference has to be returned even when nothing matched; the failure is already recorded,
    // and the test runs on with the Play button.
    return *menu().playButton;
  }
};

TEST_F(Menu, ShowsTheNameYouAndTheBestCrowdEverLedAndTheTitleItEarned) {
  Build();
  EXPECT_EQ(menu().bestscoreTxt->text, "0") << "nothing stored yet";
  EXPECT_EQ(menu().nameTxt->text, "You");
  EXPECT_EQ(menu().rankTxt->text, "ROOKIE");

  // Each match: the player's crowd at its end, how it ends, and the best and title the menu
  // shows after.
  enum class End { TimeOut, LastGroup, Caught };
  struct Match {
    int crowd;
    End end;
    int best;
    const char* title;
  };
  // The five matches run in sequence on the same stored preferences, so each expected best depends
  // on the rows before it: 7 survives 4 and 0, then 25 replaces it.
  const Match matches[] = {
      {7, End::TimeOut, 7, "ROOKIE"},             // a first result is the best
      {4, End::TimeOut, 7, "ROOKIE"},             // a smaller one leaves it
      {0, End::Caught, 7, "ROOKIE"},              // caught with an empty crowd
      {25, End::LastGroup, 25, "STREET LEADER"},  // the last group standing counts, once
      {25, End::TimeOut, 25, "STREET LEADER"},
  };
  for (const Match& m : matches) {
    SCOPED_TRACE(testing::Message() << "crowd " << m.crowd);
    Tap(*menu().playButton);
    ASSERT_TRUE(Kw_GameManager::isGameStarted);
    // The crowd is set between Play and the stop, since the stop is what turns it into a result.
    row(0)->GroupCount = m.crowd;
    row(0)->KillCount = 3;  // kills are not the score
    if (m.end == End::TimeOut) manager().StopGameByTimeOut();
    if (m.end == End::LastGroup) manager().stopGameByLead();
    if (m.end == End::Caught) manager().StopGameByPlayerDead();
    // The stop itself must store the best; the menu's label is checked later, once the restart has
    // brought the menu back.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BestScore"), m.best);
    // Being caught raises the killed-by panel and the other two ends the time-out panel, so the
    // restart button to tap differs.
    Tap(m.end == End::Caught ? *hud.killedByRestart : *hud.timeOutRestart);
    Step();
    EXPECT_EQ(menu().bestscoreTxt->text, std::to_string(m.best));
    EXPECT_EQ(menu().rankTxt->text, m.title);
  }
  EXPECT_EQ(engine::PlayerPrefs::GetInt("MatchesPlayed"), 5) << "the last group's end counts one match";

  // A new run reads it back from the file.
  engine::PlayerPrefs::Reload();
  // The preferences are read again before the scene reloads, so the new menu shows what reached
  // the file and not what was left in memory.
  engine.ReloadActiveScene();
  Step();
  EXPECT_EQ(menu().bestscoreTxt->text, "25");
  EXPECT_EQ(menu().rankTxt->text, "STREET LEADER");
  // Stopping with no match running (a second stop) records nothing.
  row(0)->GroupCount = 40;
  // A crowd of 40 would beat the best of 25 if this stop counted, so the unchanged 25 and 5 show
  // that it did not.
  manager().StopGameByTimeOut();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BestScore"), 25);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("MatchesPlayed"), 5);
}

TEST_F(Menu, ADamagedBestScoreReadsAsZeroAndIsReplacedByTheNextResult) {
  // Stored before Build, because the menu reads the best score as it starts.
  engine::PlayerPrefs::SetInt("BestScore", -5);
  Build();
  EXPECT_EQ(menu().bestscoreTxt->text, "0");
  Tap(*menu().playButton);
  row(0)->GroupCount = 3;
  manager().StopGameByTimeOut();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BestScore"), 3);
}

TEST_F(Menu, TheSoundButtonMutesAndTheSecondPressRestoresFullVolume) {
  Build();
  engine::Button& sound = ButtonNamed("Sound");
  // Both halves of the sound state are checked first: the volume of the menu's own source and the
  // mute shared by the audio sources. The button has to move them together.
  ASSERT_EQ(menu().audioSource->volume(), 1.0f);
  ASSERT_FALSE(engine::AudioSource::muted());
  Tap(sound);
  EXPECT_EQ(menu().audioSource->volume(), 0.0f);
  EXPECT_EQ(menu().sound->sprite, menu().soundOff);
  EXPECT_TRUE(engine::AudioSource::muted()) << "every sound, the match's effects too";
  Tap(sound);
  EXPECT_EQ(menu().audioSource->volume(), 1.0f);
  EXPECT_EQ(menu().sound->sprite, menu().soundOn);
  EXPECT_FALSE(engine::AudioSource::muted());
  // If the two sprites were the same, the icon checks above would pass without the icon ever
  // changing.
  EXPECT_NE(menu().soundOn, menu().soundOff);
}

TEST_F(Menu, TheSoundChoiceIsKeptAcrossRunsAndWinsOverTheSetting) {
  // Each row pairs a settings file with a stored preference. With sound false in the settings and
  // 1 stored, the menu is heard, because the preference wins; with {} and 0 stored it is silent.
  struct Case {
    const char* settings;
    int stored;  // the "Sound" preference before the run; -1: none
    bool heard;  // as the menu starts
  } cases[] = {
      {"{}", -1, true},
      {R"({"sound": false})", -1, false},
      {R"({"sound": "no"})", -1, true},  // a bad value keeps the default
      {R"({"sound": false})", 1, true},
      {"{}", 0, false},
  };
  const auto file = std::filesystem::path(testing::TempDir()) / "menu_sound_settings.json";
  bool built = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings << ", stored " << c.stored);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the settings are read again.
    std::ofstream(file) << c.settings;
    setenv("THRONG_SETTINGS", file.c_str(), 1);
    engine::Settings::Reload();
    // The button press at the end of the previous case stored a choice; without this, a row with
    // -1 would find that choice instead of none.
    engine::PlayerPrefs::DeleteAll();
    if (c.stored >= 0) engine::PlayerPrefs::SetInt("Sound", c.stored);
    engine::PlayerPrefs::Reload();
    // The first case builds the scene and later ones reload it. Either way the menu starts after
    // the settings and the preference are in place.
    if (built) {
      engine.ReloadActiveScene();
      Step();
    } else {
      Build();
      built = true;
    }
    EXPECT_EQ(engine::AudioSource::muted(), !c.heard);
    EXPECT_EQ(menu().audioSource->volume(), c.heard ? 1.0f : 0.0f);
    EXPECT_EQ(menu().sound->sprite, c.heard ? menu().soundOn : menu().soundOff);

    // The press is written at once: the next run (read from the file again) starts with it.
    Tap(ButtonNamed("Sound"));
    engine::PlayerPrefs::Reload();
    // The fallback of -1 tells a press that was not written from one that stored 0. A menu that
    // was heard must now hold 0, a silent one 1.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", -1), c.heard ? 0 : 1);
    engine.ReloadActiveScene();
    Step();
    // The press turned the choice round, so the new run is muted exactly when this case began
    // audible.
    EXPECT_EQ(engine::AudioSource::muted(), c.heard);
    EXPECT_EQ(menu().sound->sprite, c.heard ? menu().soundOff : menu().soundOn);
  }
  // The environment variable and the loaded settings belong to the process, so they are put back
  // for the tests that follow.
  unsetenv("THRONG_SETTINGS");
  engine::Settings::Reload();
  std::filesystem::remove(file);
}

TEST_F(Menu, ThePaletteButtonRepaintsEveryGroupsLookAtOnceAndKeepsTheChoice) {
  Build(10);
  // The looks are listed in palette order: rows 1 to 9 take places 0 to 8 and the fill material
  // takes place 9. That is why row i is compared with colour i - 1 below.
  for (int i = 1; i < 10; ++i) manager().groupLooks.push_back(row(i)->leaderMaterial);
  manager().groupLooks.push_back(manager().fillMaterial);
  // The player wears row 3's look in the menu: the figure on the stage changes with it.
  row(0)->leaderMaterial = row(3)->leaderMaterial;
  // The scene starts on the standard palette, so the first tap must bring the colour-safe one and
  // the second must return.
  for (GroupPalette palette : {GroupPalette::ColourSafe, GroupPalette::Standard}) {
    SCOPED_TRACE(palette == GroupPalette::ColourSafe ? "colour-safe" : "standard");
    Tap(ButtonNamed("Palette"));
    const auto& colours = GroupLookColours(palette);
    for (int i = 1; i < 10; ++i) {
      EXPECT_EQ(row(i)->leaderMaterial->color, colours[static_cast<std::size_t>(i - 1)]) << i;
      EXPECT_EQ(row(i)->groupColor, colours[static_cast<std::size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(manager().fillMaterial->color, colours[9]);
    // The player wears row 3's material, so its group colour must follow to place 2 of the
    // palette.
    EXPECT_EQ(row(0)->groupColor, colours[2]);
    EXPECT_EQ(menu().paletteDots[0]->color, colours[0]);
    EXPECT_EQ(menu().lookCaption->text, palette == GroupPalette::ColourSafe ? "COLOUR-SAFE LOOKS" : "STANDARD LOOKS");
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(PaletteSwitch::Current(), palette) << "kept in the preferences";
  }
}

// No scene is needed, as the choice is worked out from the settings and the preferences when
// asked. A stored 0 beats a setting of true and gives the standard palette.
TEST(PaletteChoice, TheStoredChoiceWinsOverTheSettingAndABadSettingKeepsTheStandardPalette) {
  struct Case {
    const char* settings;
    int stored;  // the "ColourSafe" preference; -1: none
    GroupPalette palette;
  } cases[] = {
      {"{}", -1, GroupPalette::Standard},
      {R"({"colourSafePalette": true})", -1, GroupPalette::ColourSafe},
      {R"({"colourSafePalette": "yes"})", -1, GroupPalette::Standard},
      {R"({"colourSafePalette": true})", 0, GroupPalette::Standard},
      {"{}", 1, GroupPalette::ColourSafe},
  };
  const auto file = std::filesystem::path(testing::TempDir()) / "palette_settings.json";
  engine::Log::SetStderr(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings << ", stored " << c.stored);
    std::ofstream(file) << c.settings;
    setenv("THRONG_SETTINGS", file.c_str(), 1);
    engine::Settings::Reload();
    engine::PlayerPrefs::DeleteAll();
    if (c.stored >= 0) engine::PlayerPrefs::SetInt(PaletteSwitch::kKey, c.stored);
    EXPECT_EQ(PaletteSwitch::Current(), c.palette);
  }
  engine::Log::SetStderr(true);
  // Preferences outlive the test, so the last row's stored choice is removed along with the
  // settings.
  engine::PlayerPrefs::DeleteAll();
  unsetenv("THRONG_SETTINGS");
  engine::Settings::Reload();
  std::filesystem::remove(file);
}

TEST_F(Menu, PlayShowsTheInGamePanelBeforeTheMatchStartsAndNeverSteers) {
  Build();
  auto& probe = ui().ingamePanel->AddComponent<ShownProbe>();
  // The drag starts on the Play button and moves 200 pixels away, far enough to steer if the
  // button let it through.
  Drag(Centre(*menu().playButton), Centre(*menu().playButton) + engine::Vector2{0, 200});
  EXPECT_EQ(Kw_TouchRotateSingle::eulerRotation, engine::Vector3{}) << "a drag from a button does not steer";

  Tap(*menu().playButton);
  ASSERT_TRUE(Kw_GameManager::isGameStarted);
  EXPECT_EQ(probe.shows, 1);
  EXPECT_FALSE(probe.matchRunningWhenShown);
  EXPECT_FALSE(ui().menuPanel->activeSelf());
  EXPECT_FALSE(ui().timeOutPanel->activeSelf());
  EXPECT_FALSE(ui().killedByPanel->activeSelf());
  EXPECT_EQ(engine.FindObjectsOfType<Kw_Leader>().size(), 3u);

  // Under the in-game display the street still takes the drag that steers.
  Drag({360, 420}, {460, 420});
  EXPECT_GT(Kw_TouchRotateSingle::eulerRotation.x, 0.5f);
  // Called directly, since the menu panel is hidden by now and its button can't be tapped. A
  // second start would show as more than three leaders.
  menu().PlayBtnPress();
  EXPECT_EQ(engine.FindObjectsOfType<Kw_Leader>().size(), 3u) << "a running match is not started twice";
}

TEST_F(Menu, TheArrowsStepTheSkinChoice) {
  Build();
  auto& skin = player().AddComponent<Kw_PlayerMaterialChanger>();
  Step();  // it reads the stored choice as it starts
  // Set after the step, because the stored choice read at the start would overwrite it. From 2,
  // one press right gives 3 and two presses left give 1.
  skin.currentIndex = 2;
  Tap(ButtonNamed("Right"));
  EXPECT_EQ(skin.currentIndex, 3);
  Tap(ButtonNamed("Left"));
  Tap(ButtonNamed("Left"));
  EXPECT_EQ(skin.currentIndex, 1);
}

TEST_F(Menu, TheDifficultyButtonStepsThroughTheThreeAndTheNextMenuShowsThePick) {
  // Removed before Build, so that the menu starts with nothing picked.
  engine::PlayerPrefs::DeleteKey(StoredDifficulty::kKey);
  Build();
  EXPECT_EQ(menu().difficultyTxt->text, "NORMAL") << "nothing picked: the settings' difficulty";
  engine::Button& level = ButtonNamed("Difficulty");
  // The fourth step repeats the first, which proves that the cycle wraps. It also leaves HARD
  // picked, so the next menu can't pass by showing the default NORMAL.
  const struct {
    const char* shown;
    StoredDifficulty::Level stored;
  } steps[] = {{"HARD", StoredDifficulty::Level::Hard},
               {"EASY", StoredDifficulty::Level::Easy},
               {"NORMAL", StoredDifficulty::Level::Normal},
               {"HARD", StoredDifficulty::Level::Hard}};
  for (const auto& step : steps) {
    Tap(level);
    EXPECT_EQ(menu().difficultyTxt->text, step.shown);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(StoredDifficulty::kKey, -1), static_cast<int>(step.stored));
  }
  // Reading the file again before the scene loads shows that the pick was saved, not merely
  // remembered.
  engine::PlayerPrefs::Reload();
  ASSERT_TRUE(engine.LoadScene("Hud"));
  Step();
  EXPECT_EQ(menu().difficultyTxt->text, "HARD");
  engine::PlayerPrefs::DeleteKey(StoredDifficulty::kKey);
}

TEST_F(Menu, ThePrivacyLinkOpensTheAddressOfTheSettings) {
  const auto file = std::filesystem::path(testing::TempDir()) / "menu_settings.json";
  std::ofstream(file) << R"({"privacyPolicyUrl": "https://publisher.example/privacy"})";
  setenv("THRONG_SETTINGS", file.c_str(), 1);
  engine::Settings::Reload();
  // The command "true" does nothing and succeeds, so the link is followed without a browser
  // opening.
  engine::Application::SetBrowserCommand("true");
  Build();
  engine::ScopedLogCapture log;
  Tap(ButtonNamed("Privacy Policy"));
  EXPECT_EQ(log.Count("opened https://publisher.example/privacy"), 1);
  // The browser command is shared by the process, so xdg-open is put back for later tests.
  engine::Application::SetBrowserCommand("xdg-open");
  unsetenv("THRONG_SETTINGS");
  engine::Settings::Reload();
}

TEST_F(Menu, ADamagedSettingsFileIsReportedAsTheMenuStartsAndOnlyThen) {
  const auto file = std::filesystem::path(testing::TempDir()) / "menu_damaged_settings.json";
  // The text breaks off after 21 characters, where a value should follow, so the parser reports
  // column 22.
  std::ofstream(file) << R"({"privacyPolicyUrl": )";
  setenv("THRONG_SETTINGS", file.c_str(), 1);
  engine::Settings::Reload();
  engine::Application::SetBrowserCommand("true");
  const std::string damaged =
      "settings " + file.string() +
      " are not a JSON object (line 1, column 22: syntax error while parsing value - unexpected "
      "end of input; expected '[', '{', or a literal): using the defaults";
  {
    // Capture begins after the settings reload, so a count of 1 places the report within Build.
    engine::ScopedLogCapture log;
    Build();
    EXPECT_EQ(log.Count(damaged), 1) << "reported at start-up";
  }
  {
    // A new capture starts with an empty count, so the report from start-up does not hide a second
    // one here. The link falls back to the default address, as the damaged file gave none.
    engine::ScopedLogCapture log;
    Tap(ButtonNamed("Privacy Policy"));
    EXPECT_EQ(log.Count(damaged), 0) << "read once";
    EXPECT_EQ(log.Count(std::string("opened ") + engine::Settings::kDefaultPrivacyPolicyUrl), 1);
  }
  engine::Application::SetBrowserCommand("xdg-open");
  unsetenv("THRONG_SETTINGS");
  engine::Settings::Reload();
  std::filesystem::remove(file);
}

// These tests register small scenes of their own in place of the HUD, to drive the lower-case menu
// component by direct calls.
class SceneMenu : public HudScene {};

TEST_F(SceneMenu, PlayLoadsTheGameSceneAndTheArrowsGoThroughTheSelector) {
  engine::Engine& e = engine;
  // Filled when the Title scene is built, since the registered function runs at load time and
  // captures this handle by reference.
  engine::Handle<Kw_PlayerMaterialChanger> skin;
  e.RegisterScene("Title", [&] {
    engine::Object& o = e.CreateObject("Menu");
    o.AddComponent<menu>();
    skin = o.AddComponent<Kw_PlayerMaterialChanger>();
  });
  // Registered second, which gives it index 1, the index expected after Play.
  e.RegisterScene("Game", [&] { e.CreateObject("Game marker"); });
  ASSERT_TRUE(e.LoadScene("Title"));
  // One frame lets the components start before the arrows are pressed.
  e.Frame(1.0f / 30);
  menu::instance->Right();
  EXPECT_EQ(skin->currentIndex, 1);
  menu::instance->Left();
  EXPECT_EQ(skin->currentIndex, 0);
  menu::instance->PlayBtnPress();
  // The scene change is given a frame to take effect before the active index is read.
  e.Frame(1.0f / 30);
  EXPECT_EQ(e.activeSceneIndex(), 1);
}

}  // namespace
