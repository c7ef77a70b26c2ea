#pragma once
// A player on a screen object, the way game code holds its sound outputs: an
// effects source plays one-shots that overlap; a music source plays its clip
// on the music channel, looping by default. Both go through Audio::Current().

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/core/Component.h"

namespace engine {

enum class AudioOutput { Effects, Music };

class AudioSource : public Component {
 public:
  AudioOutput output = AudioOutput::Effects;
  AudioClipPtr clip;
  bool loop = true;  // music sources only
  float volume = 1;  // 0..1, on top of the master volume

  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  // The source's own clip: music replaces what plays; effects fire once.
  void Play();
  void Stop();
  bool isPlaying() const;

  void OnDisable() override;

 private:
  bool playingMusic_ = false;
};

}  // namespace engine
