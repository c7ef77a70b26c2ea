/*
 * Plays nothing but records the requests: names of recent audible effects, and the current music's
 * name and level, which stopping the music or clearing updates.
 */
#include "platform/engine/audio/SilentAudioBackend.h"

namespace engine {

bool SilentAudioBackend::PlayEffect(const AudioClipPtr& clip, float volume) {
  if (!clip || volume <= 0) return false;
  if (effects_.size() >= kKeep) effects_.erase(effects_.begin());
  effects_.push_back(clip->name());
  return true;
}

bool SilentAudioBackend::PlayMusic(const AudioClipPtr& clip, float volume, bool) {
  if (!clip) return false;
  music_ = clip->name();
  musicVolume_ = volume;
  return true;
}

}  // namespace engine
