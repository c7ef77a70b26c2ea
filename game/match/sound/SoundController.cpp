/*
 * Plays effects through one audio source and looping music through another, with clips made by
 * GameSoundBank. AwakeSingleton creates the sources and effect clips, and until then the play
 * calls do nothing. Music clips are made on first request.
 */
#include "game/match/sound/SoundController.h"

#include "game/match/sound/GameSoundBank.h"
#include "platform/engine/core/Object.h"

namespace truco {

void SoundController::AwakeSingleton() {
  if (!soundAudio) {
    soundAudio = gameObject()->AddComponent<engine::AudioSource>();
    soundAudio->output = engine::AudioOutput::Effects;
  }
  if (!musicSource) {
    musicSource = gameObject()->AddComponent<engine::AudioSource>();
    musicSource->output = engine::AudioOutput::Music;
    musicSource->loop = true;
  }
  // A slot that already holds a clip is kept.
  for (int i = 0; i < kGameSoundsCount; ++i)
    if (!clips[i]) clips[i] = GameSoundBank::MakeSound(i);
}

void SoundController::PlaySound(GameSounds s) {
  if (s < 0 || s >= kGameSoundsCount || !soundAudio) return;
  soundAudio->PlayOneShot(clips[s]);
}

void SoundController::PlayClip(const engine::AudioClipPtr& clip) {
  if (soundAudio) soundAudio->PlayOneShot(clip);
}

void SoundController::PlayMusic(GameMusic m) {
  if (!musicSource) return;
  engine::AudioClipPtr* clip = nullptr;
  // Any other value leaves clip null, and the current music goes on.
  if (m == mainMusic) clip = &menuAudio;
  else if (m == inGameMusic) clip = &inGameAudio;
  if (!clip) return;
  // clip points at the member slot, so the music made here is kept and compares equal on the next
  // request.
  if (!*clip) *clip = GameSoundBank::MakeMusic(m);
  // Asking for the music that already plays keeps it going from where it is.
  if (musicSource->clip == *clip && musicSource->isPlaying()) return;
  musicSource->clip = *clip;
  musicSource->Play();
}

void SoundController::StopMusic() {
  if (musicSource) musicSource->Stop();
}

void SoundController::Play(GameSounds s) {
  if (SoundController* c = instance()) c->PlaySound(s);
}

}  // namespace truco
