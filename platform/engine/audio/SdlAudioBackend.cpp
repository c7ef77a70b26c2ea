/*
 * Plays clips through SDL2_mixer, music on channel 0 and effects on channels 1 to 16. Open starts
 * the audio subsystem, then the device, then the channels, and undoes its earlier steps if the
 * device fails. Both play calls go through Decode, which remembers each chunk or failure under the
 * clip's id, so a clip is decoded at most once.
 */
#include "platform/engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Debug.h"

namespace engine {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kChannels = 17;  // the music voice plus 16 for effects

// Maps 0..1 to the mixer's 0..128: 0.5 gives 64, and 0.001 rounds to 0.
int MixVolume(float v) {
  if (!(v > 0)) return 0;  // also NaN
  return std::clamp(int(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning(std::string("audio: no SDL audio, sounds are silent error=") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    Debug::LogWarning(std::string("audio: no audio device, sounds are silent error=") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(1);  // channel 0 only plays what we ask for by number
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
  // Playback stops first so that no channel still reads a chunk being freed, and the chunks go
  // before the mixer closes.
  Mix_HaltChannel(-1);
  for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::Decode(const AudioClipPtr& clip) {
  if (!clip) return nullptr;
  if (auto it = chunks_.find(clip->id()); it != chunks_.end()) return it->second;
  if (failed_.count(clip->id())) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes().data(), int(clip->bytes().size()));
  // The 1 has the mixer close rw whether or not decoding succeeds.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    Debug::LogWarning("audio: cannot decode clip=" + clip->name() + " error=" + Mix_GetError());
    // A bad clip is logged once and not tried again.
    failed_[clip->id()] = true;
    return nullptr;
  }
  chunks_[clip->id()] = chunk;
  return chunk;
}

bool SdlAudioBackend::PlayEffect(const AudioClipPtr& clip, float volume) {
  Mix_Chunk* chunk = Decode(clip);
  if (!chunk || MixVolume(volume) == 0) return false;
  // -1 picks a free unreserved channel, so an effect cannot take the music's.
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) return false;  // every voice busy: drop this one
  // A channel keeps the volume of its last effect, so it is set on each play.
  Mix_Volume(channel, MixVolume(volume));
  return true;
}

bool SdlAudioBackend::PlayMusic(const AudioClipPtr& clip, float volume, bool loop) {
  Mix_Chunk* chunk = Decode(clip);
  if (!chunk) return false;
  // The channel is known beforehand, so the level is set before the first sample sounds.
  Mix_Volume(kMusicChannel, MixVolume(volume));
  return Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0) == kMusicChannel;
}

void SdlAudioBackend::SetMusicVolume(float volume) { Mix_Volume(kMusicChannel, MixVolume(volume)); }

void SdlAudioBackend::StopMusic() { Mix_HaltChannel(kMusicChannel); }

void SdlAudioBackend::StopEffects() {
  for (int c = 1; c < kChannels; ++c) Mix_HaltChannel(c);
}

bool SdlAudioBackend::IsMusicPlaying() const { return Mix_Playing(kMusicChannel) != 0; }

}  // namespace engine
