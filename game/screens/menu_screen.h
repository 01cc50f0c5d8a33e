// What the two main menus share: the labels they fill when they start, the sound switch, the
// privacy-policy link, and handing the screen to the in-game panel when Play is pressed. Each
// menu adds its own start action and its own way of stepping the skin choice.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/audio_source.h"
#include "engine/platform/settings.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class Kw_GameManager;
class Mx_UIManager;

class MenuScreen : public engine::Component {
 public:
  engine::Handle<Mx_UIManager> uiManager;
  engine::Handle<Kw_GameManager> _kwGameManager;
  /// The game's sound; its volume is the sound switch (not stored).
  engine::Handle<engine::AudioSource> audioSource;
  engine::Handle<engine::Text> bestscoreTxt;
  /// Shows its scene text; nothing writes it.
  engine::Handle<engine::Text> rankTxt;
  engine::Handle<engine::Text> nameTxt;
  /// The sound button's image and its two faces.
  engine::Handle<engine::Image> sound;
  engine::TextureRef soundOn, soundOff;
  /// The difficulty button's label.
  engine::Handle<engine::Text> difficultyTxt;
  /// The Play button, so that a scripted player can find where to tap.
  engine::Handle<engine::Button> playButton;

  /// Score = the player's best result (BestScore), as the menu starts; name = "You"; the
  /// difficulty in play.
  void FirstFill();
  /// Mutes, or unmutes at full volume, and shows the matching face.
  void SoundBtnPress();
  /// Steps the difficulty (easy, normal, hard, then easy again), stores it and shows it; the
  /// computer leaders and people made from then on have its numbers.
  void DifficultyBtnPress();
  /// Opens the privacy-policy page (a setting, read when the menu starts) in the browser.
  void PrivacyPolicy();
  /// Shows the in-game panel, then runs the menu's start action.
  void PlayBtnPress();
  /// Step the skin choice down or up by one.
  virtual void Left() = 0;
  virtual void Right() = 0;

 protected:
  void Start() override;
  virtual void StartAction() = 0;

 private:
  void ShowDifficulty(engine::Settings::Difficulty level);
};
