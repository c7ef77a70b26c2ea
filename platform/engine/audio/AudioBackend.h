#pragma once
// The seam between the game's sound calls and a sound device. Effects
// overlap on their own voices; the music has one channel of its own. The
// volumes passed in are already final (master volume and sound switch
// applied by Audio). Main thread only.

#include <string>

#include "platform/engine/audio/AudioClip.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Fire and forget; false when the clip could not be played (bad data, all
  // voices busy). Never throws.
  virtual bool PlayEffect(const AudioClipPtr& clip, float volume) = 0;
  // Replaces whatever music plays.
  virtual bool PlayMusic(const AudioClipPtr& clip, float volume, bool loop) = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void StopEffects() = 0;
  virtual bool IsMusicPlaying() const = 0;
  // "sdl" or "silent", for logs and tests.
  virtual std::string Name() const = 0;
};

}  // namespace engine
