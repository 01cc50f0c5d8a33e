#include "game/screens/menu_screen.h"

#include <cctype>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "game/match/best_score.h"
#include "game/match/difficulty.h"
#include "game/match/kw_game_manager.h"
#include "game/screens/mx_ui_manager.h"

void MenuScreen::Start() {
  uiManager = engine::FindObjectOfType<Mx_UIManager>();
  _kwGameManager = engine::FindObjectOfType<Kw_GameManager>();
  // Read as the game starts, so a damaged settings file is reported then, not at the first tap.
  engine::Settings::Get();
  FirstFill();
}

void MenuScreen::FirstFill() {
  if (bestscoreTxt) bestscoreTxt->text = std::to_string(BestScore::Get());
  if (nameTxt) nameTxt->text = "You";
  ShowDifficulty(StoredDifficulty::Get());
}

void MenuScreen::DifficultyBtnPress() {
  const StoredDifficulty::Level next = StoredDifficulty::Next(StoredDifficulty::Get());
  StoredDifficulty::Set(next);
  ShowDifficulty(next);
}

void MenuScreen::ShowDifficulty(engine::Settings::Difficulty level) {
  if (!difficultyTxt) return;
  std::string name = engine::Settings::DifficultyName(level);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  difficultyTxt->text = name;
}

void MenuScreen::SoundBtnPress() {
  if (!audioSource) return;
  const bool mute = audioSource->volume() != 0;
  audioSource->SetVolume(mute ? 0.0f : 1.0f);
  if (sound) sound->sprite = mute ? soundOff : soundOn;
}

void MenuScreen::PrivacyPolicy() { engine::Application::OpenURL(engine::Settings::Get().privacyPolicyUrl); }

void MenuScreen::PlayBtnPress() {
  // The panel goes up first, so it is visible on the match's first frame.
  if (uiManager) {
    if (uiManager->menuPanel) uiManager->menuPanel->SetActive(false);
    if (uiManager->timeOutPanel) uiManager->timeOutPanel->SetActive(false);
    if (uiManager->killedByPanel) uiManager->killedByPanel->SetActive(false);
    if (uiManager->ingamePanel) uiManager->ingamePanel->SetActive(true);
  }
  StartAction();
}
