#pragma once
// SDL2_mixer output: 16 effect voices that overlap, and one reserved voice
// for the music (a looping chunk, so it can be paused by volume and resumed
// exactly). Decoded clips are cached by clip id for the backend's life.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  // Null when SDL cannot open an audio device (the caller falls back to the
  // silent backend); the reason goes to the debug log.
  static std::unique_ptr<SdlAudioBackend> Open();
  ~SdlAudioBackend() override;

  bool PlayEffect(const AudioClipPtr& clip, float volume) override;
  bool PlayMusic(const AudioClipPtr& clip, float volume, bool loop) override;
  void SetMusicVolume(float volume) override;
  void StopMusic() override;
  void StopEffects() override;
  bool IsMusicPlaying() const override;
  std::string Name() const override { return "sdl"; }

 private:
  SdlAudioBackend() = default;
  Mix_Chunk* Decode(const AudioClipPtr& clip);

  std::unordered_map<std::uint64_t, Mix_Chunk*> chunks_;
  std::unordered_map<std::uint64_t, bool> failed_;
};

}  // namespace engine
