/*
 * Resolves whether sound is on and passes it to the audio source.
 */
#include "game/screens/sound_switch.h"

#include "engine/platform/audio_source.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"

bool SoundSwitch::IsOn() {
  if (!engine::PlayerPrefs::HasKey(kKey)) return engine::Settings::Get().sound;
  return engine::PlayerPrefs::GetInt(kKey, 1) != 0;
}

void SoundSwitch::Set(bool on) {
  engine::PlayerPrefs::SetInt(kKey, on ? 1 : 0);
  // Comes after the store, because Apply reads the choice back through IsOn.
  Apply();
}

void SoundSwitch::Apply() { engine::AudioSource::SetMuted(!IsOn()); }
