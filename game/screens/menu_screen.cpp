/*
 * Runs the shared part of the main menus: it fills the labels at the start, handles the buttons
 * and shows short notes in place of the look caption. The sound, difficulty and palette buttons
 * follow one path: work out the next state, store it, then show it. A note is put up by
 * ShowLookNote and taken down by Update once its time is over. Play swaps the panels and then
 * hands over to the derived menu's StartAction.
 */
#include "game/screens/menu_screen.h"

#include <cctype>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "game/match/best_score.h"
#include "engine/core/time.h"
#include "game/match/difficulty.h"
#include "game/match/kw_game_manager.h"
#include "game/match/player_progress.h"
#include "game/screens/label_fit.h"
#include "game/screens/mx_ui_manager.h"
#include "game/screens/palette_switch.h"
#include "game/screens/sound_switch.h"

void MenuScreen::Start() {
  uiManager = engine::FindObjectOfType<Mx_UIManager>();
  _kwGameManager = engine::FindObjectOfType<Kw_GameManager>();
  // Read as the game starts, so a damaged settings file is reported then, not at the first tap.
  engine::Settings::Get();
  FirstFill();
  ShowSound(SoundSwitch::IsOn());
  SoundSwitch::Apply();
  ShowPalette();
}

void MenuScreen::FirstFill() {
  if (bestscoreTxt) bestscoreTxt->text = std::to_string(BestScore::Get());
  if (nameTxt) nameTxt->text = "You";
  if (rankTxt) rankTxt->text = PlayerProgress::TitleFor(BestScore::Get()).name;
  ShowDifficulty(StoredDifficulty::Get());
}

void MenuScreen::ShowLookNote(const std::string& note) {
  if (!lookCaption) return;
  // Only the first note saves the caption. A second note arriving while one is shown would
  // otherwise save the first note's text as the caption and leave it there for good.
  if (noteUntil_ < 0) {
    caption_ = lookCaption->text;
    captionFontSize_ = lookCaption->fontSize;
  }
  lookCaption->text = note;
  // The text must be set before it is measured. The fit starts from the saved caption size, so a
  // long note does not shrink the next one: at size 30, a note 600 wide in a room of 400 gets 30 *
  // 400 / 600 = 20.
  lookCaption->fontSize = FittingFontSize(*lookCaption, captionFontSize_);
  // A new note restarts the wait: notes at 10 s and 11 s are gone at 13.5 s, not 12.5 s.
  noteUntil_ = engine::Time::time() + kNoteSeconds;
}

void MenuScreen::Update() {
  if (noteUntil_ < 0 || engine::Time::time() < noteUntil_) return;
  noteUntil_ = -1;
  if (!lookCaption) return;
  lookCaption->text = caption_;
  lookCaption->fontSize = captionFontSize_;
}

void MenuScreen::DifficultyBtnPress() {
  const StoredDifficulty::Level next = StoredDifficulty::Next(StoredDifficulty::Get());
  StoredDifficulty::Set(next);
  ShowDifficulty(next);
}

void MenuScreen::ShowDifficulty(engine::Settings::Difficulty level) {
  if (!difficultyTxt) return;
  std::string name = engine::Settings::DifficultyName(level);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF, which a plain char can hold.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  difficultyTxt->text = name;
}

void MenuScreen::SoundBtnPress() {
  const bool on = !SoundSwitch::IsOn();
  SoundSwitch::Set(on);
  ShowSound(on);
}

void MenuScreen::ShowSound(bool on) {
  if (audioSource) audioSource->SetVolume(on ? 1.0f : 0.0f);
  if (sound) sound->sprite = on ? soundOn : soundOff;
}

void MenuScreen::PaletteBtnPress() {
  const GroupPalette next =
      PaletteSwitch::Current() == GroupPalette::ColourSafe ? GroupPalette::Standard : GroupPalette::ColourSafe;
  PaletteSwitch::Set(next);
  // Repaints before the dots and the note change; without a manager the choice is still stored and
  // shown.
  if (_kwGameManager) _kwGameManager->PaintLooks(next);
  ShowPalette();
  ShowLookNote(next == GroupPalette::ColourSafe ? "COLOUR-SAFE LOOKS" : "STANDARD LOOKS");
}

void MenuScreen::ShowPalette() {
  const auto& colours = GroupLookColours(PaletteSwitch::Current());
  // Looks far apart in either palette, so the dots tell the two apart.
  constexpr std::size_t kShown[] = {0, 2, 4, 6};
  for (std::size_t i = 0; i < paletteDots.size(); ++i)
    if (paletteDots[i]) paletteDots[i]->color = colours[kShown[i]];
}

void MenuScreen::PrivacyPolicy() { engine::Application::OpenURL(engine::Settings::Get().privacyPolicyUrl); }

void MenuScreen::PlayBtnPress() {
  // The panel goes up first, so it is visible on the match's first frame.
  if (uiManager) {
    // Each panel is optional and checked by itself, and StartAction runs even when there is no UI
    // manager.
    if (uiManager->menuPanel) uiManager->menuPanel->SetActive(false);
    if (uiManager->timeOutPanel) uiManager->timeOutPanel->SetActive(false);
    if (uiManager->killedByPanel) uiManager->killedByPanel->SetActive(false);
    if (uiManager->ingamePanel) uiManager->ingamePanel->SetActive(true);
  }
  StartAction();
}
