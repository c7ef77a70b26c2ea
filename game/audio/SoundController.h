#pragma once
// Plays the game's effects and music for the whole application (it survives
// screen loads). The effects player `soundAudio` overlaps one-shots; the
// music player `musicSource` loops one music at a time. Missing players are
// added to the controller's own object when it wakes; missing clips are
// synthesised: the effects at once (a few milliseconds), the two musics on a
// helper thread started at wake-up, so no frame waits for them. A music
// asked for before it is ready starts on the first frame after it is.
// Main thread only.

#include <array>
#include <future>

#include "game/audio/GameMusic.h"
#include "game/audio/GameSounds.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Singleton.h"

namespace truco {

class SoundController : public engine::SingletonPersistance<SoundController> {
 public:
  engine::AudioSource* soundAudio = nullptr;
  engine::AudioSource* musicSource = nullptr;
  std::array<engine::AudioClipPtr, kGameSoundsCount> clips{};
  engine::AudioClipPtr inGameAudio;
  engine::AudioClipPtr menuAudio;

  void PlaySound(GameSounds s);
  void PlayMusic(GameMusic m);
  void StopMusic();
  // A voice line or any other clip on the effects player.
  void PlayClip(const engine::AudioClipPtr& clip);

  // The same through the instance, doing nothing when there is none (screens
  // built without the application frame, such as tests and tools).
  static void Play(GameSounds s);

  // Blocks until both musics are made (tools and tests that need them now).
  void WaitForMusics();

  void Update() override;

 protected:
  void AwakeSingleton() override;

 private:
  engine::AudioClipPtr* MusicSlot(GameMusic m);
  void TakeFinishedMusics(bool wait);
  void StartMusic(GameMusic m);

  std::array<std::future<engine::AudioClipPtr>, 2> musicJobs_;
  int pendingMusic_ = -1;  // asked for while still being made
};

}  // namespace truco
