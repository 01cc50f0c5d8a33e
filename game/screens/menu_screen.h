// What the two main menus share: the labels they fill when they start, the sound switch, the
// privacy-policy link, and handing the screen to the in-game panel when Play is pressed. Each
// menu adds its own start action and its own way of stepping the skin choice.
#pragma once

#include <array>
#include <string>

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
  /// The game's sound; its volume follows the sound switch (kept in the preferences).
  engine::Handle<engine::AudioSource> audioSource;
  engine::Handle<engine::Text> bestscoreTxt;
  /// The title the player's best score has earned.
  engine::Handle<engine::Text> rankTxt;
  engine::Handle<engine::Text> nameTxt;
  /// The skin choice's caption; a note in its place for a while (why a look is locked).
  engine::Handle<engine::Text> lookCaption;
  /// The sound button's image and its two faces.
  engine::Handle<engine::Image> sound;
  engine::TextureRef soundOn, soundOff;
  /// The difficulty button's label.
  engine::Handle<engine::Text> difficultyTxt;
  /// The palette button's dots, painted in the first looks of the palette in use.
  std::array<engine::Handle<engine::Image>, 4> paletteDots;
  /// The Play button, so that a scripted player can find where to tap.
  engine::Handle<engine::Button> playButton;

  /// Score = the player's best result (BestScore), as the menu starts; name = "You"; rank =
  /// the title that best has earned; the difficulty in play.
  void FirstFill();
  /// Puts `note` in the look caption's place for kNoteSeconds, then the caption again.
  void ShowLookNote(const std::string& note);
  static constexpr float kNoteSeconds = 2.5f;
  /// Mutes every sound, or unmutes it at full volume, keeps the choice in the preferences and
  /// shows the matching face.
  void SoundBtnPress();
  /// Steps the difficulty (easy, normal, hard, then easy again), stores it and shows it; the
  /// computer leaders and people made from then on have its numbers.
  void DifficultyBtnPress();
  /// Switches the groups' looks between the standard and the colour-blind-safe palette, keeps
  /// the choice in the preferences, repaints the looks at once and says which is in use.
  void PaletteBtnPress();
  /// Opens the privacy-policy page (a setting, read when the menu starts) in the browser.
  void PrivacyPolicy();
  /// Shows the in-game panel, then runs the menu's start action.
  void PlayBtnPress();
  /// Step the skin choice down or up by one.
  virtual void Left() = 0;
  virtual void Right() = 0;

 protected:
  void Start() override;
  void Update() override;
  virtual void StartAction() = 0;

 private:
  void ShowSound(bool on);
  void ShowDifficulty(engine::Settings::Difficulty level);
  void ShowPalette();
  std::string caption_;  // the look caption's own text and size, while a note is shown
  int captionFontSize_ = 0;
  float noteUntil_ = -1;  // scene time the note goes, -1 while none is shown
};
