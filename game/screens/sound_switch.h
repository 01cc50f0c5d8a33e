// Whether the game is heard: the player's own choice, stored as "Sound" in the preferences
// once the menu's sound button has been pressed, else the `sound` setting.
#pragma once

struct SoundSwitch {
  static constexpr const char* kKey = "Sound";
  static bool IsOn();
  /// Stores the player's choice and mutes or unmutes every sound at once.
  static void Set(bool on);
  /// Mutes or unmutes every sound as IsOn says.
  static void Apply();
};
