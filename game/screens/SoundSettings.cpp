/*
 * Carries the stored volume and sound switch from Prefs into the engine's current Audio object.
 */
#include "game/screens/SoundSettings.h"

#include "game/state/Prefs.h"
#include "platform/engine/audio/Audio.h"

namespace truco {

void SoundSettings::Apply() {
  engine::Audio& audio = engine::Audio::Current();
  audio.SetMasterVolume(Prefs::GetVolume());
  audio.SetSoundOn(Prefs::GetSoundOn());
}

}  // namespace truco
