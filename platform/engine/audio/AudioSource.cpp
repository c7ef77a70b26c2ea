/*
 * Forwards a component's play and stop calls to whichever output is current at that moment. It
 * remembers whether its own music start succeeded, so stopping or disabling a source that never
 * started music leaves the music channel alone.
 */
#include "platform/engine/audio/AudioSource.h"

#include "platform/engine/audio/Audio.h"

namespace engine {

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  Audio::Current().PlayEffect(oneShot, volume * volumeScale);
}

void AudioSource::Play() {
  if (!clip) return;
  if (output == AudioOutput::Music) playingMusic_ = Audio::Current().PlayMusic(clip, loop, volume);
  else Audio::Current().PlayEffect(clip, volume);
}

void AudioSource::Stop() {
  if (output == AudioOutput::Music && playingMusic_) Audio::Current().StopMusic();
  playingMusic_ = false;
}

bool AudioSource::isPlaying() const { return playingMusic_ && Audio::Current().IsMusicPlaying(); }

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
