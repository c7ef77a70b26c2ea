#include "game/audio/SoundController.h"

#include "game/audio/GameSoundBank.h"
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
  for (int i = 0; i < kGameSoundsCount; ++i)
    if (!clips[i]) clips[i] = GameSoundBank::MakeSound(i);
  // The synthesis is pure computation on its own buffers, so it can run on
  // a helper thread; the clips are handed over on the main thread.
  for (GameMusic m : {mainMusic, inGameMusic})
    if (!*MusicSlot(m)) musicJobs_[m] = std::async(std::launch::async, [m] { return GameSoundBank::MakeMusic(m); });
}

engine::AudioClipPtr* SoundController::MusicSlot(GameMusic m) {
  if (m == mainMusic) return &menuAudio;
  if (m == inGameMusic) return &inGameAudio;
  return nullptr;
}

void SoundController::TakeFinishedMusics(bool wait) {
  for (GameMusic m : {mainMusic, inGameMusic}) {
    auto& job = musicJobs_[m];
    if (!job.valid()) continue;
    if (!wait && job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    engine::AudioClipPtr clip = job.get();
    if (!*MusicSlot(m)) *MusicSlot(m) = std::move(clip);
  }
}

void SoundController::WaitForMusics() {
  TakeFinishedMusics(true);
  if (pendingMusic_ >= 0) StartMusic(GameMusic(pendingMusic_));
}

void SoundController::Update() {
  if (pendingMusic_ < 0) return;
  TakeFinishedMusics(false);
  if (*MusicSlot(GameMusic(pendingMusic_))) StartMusic(GameMusic(pendingMusic_));
}

void SoundController::PlaySound(GameSounds s) {
  if (s < 0 || s >= kGameSoundsCount || !soundAudio) return;
  soundAudio->PlayOneShot(clips[s]);
}

void SoundController::PlayClip(const engine::AudioClipPtr& clip) {
  if (soundAudio) soundAudio->PlayOneShot(clip);
}

void SoundController::PlayMusic(GameMusic m) {
  engine::AudioClipPtr* slot = MusicSlot(m);
  if (!musicSource || !slot) return;
  TakeFinishedMusics(false);
  if (!*slot) {
    // Still being made: wait for it; a later StopMusic cancels the wish.
    if (!musicJobs_[m].valid()) *slot = GameSoundBank::MakeMusic(m);
    else {
      pendingMusic_ = m;
      return;
    }
  }
  StartMusic(m);
}

void SoundController::StartMusic(GameMusic m) {
  pendingMusic_ = -1;
  engine::AudioClipPtr clip = *MusicSlot(m);
  // Asking for the music that already plays keeps it going from where it is.
  if (musicSource->clip == clip && musicSource->isPlaying()) return;
  musicSource->clip = clip;
  musicSource->Play();
}

void SoundController::StopMusic() {
  pendingMusic_ = -1;
  if (musicSource) musicSource->Stop();
}

void SoundController::Play(GameSounds s) {
  if (SoundController* c = instance()) c->PlaySound(s);
}

}  // namespace truco
