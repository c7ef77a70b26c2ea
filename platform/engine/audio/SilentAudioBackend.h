#pragma once
// The backend for headless runs and machines without a sound device: takes
// every call, plays nothing, and keeps what would be audible so tests and
// tools can tell which sounds a screen made.

#include <string>
#include <vector>

#include "platform/engine/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
 public:
  bool PlayEffect(const AudioClipPtr& clip, float volume) override;
  bool PlayMusic(const AudioClipPtr& clip, float volume, bool loop) override;
  void SetMusicVolume(float volume) override { musicVolume_ = volume; }
  void StopMusic() override { music_.clear(); }
  void StopEffects() override {}
  bool IsMusicPlaying() const override { return !music_.empty(); }
  std::string Name() const override { return "silent"; }

  // Names of the effects played, oldest first (bounded; the oldest go first).
  const std::vector<std::string>& effects() const { return effects_; }
  void ClearEffects() { effects_.clear(); }
  const std::string& music() const { return music_; }
  float musicVolume() const { return musicVolume_; }

 private:
  static constexpr size_t kKeep = 256;
  std::vector<std::string> effects_;
  std::string music_;
  float musicVolume_ = 1;
};

}  // namespace engine
