#pragma once
// Synthesises the game's effects and its two looping musics, so the program
// ships no recorded sound besides the voices. Deterministic: the same clip
// every run. Effects take a few milliseconds; a music a few tens, so musics
// are made when first played.

#include "game/audio/GameMusic.h"
#include "game/audio/GameSounds.h"
#include "platform/engine/audio/AudioClip.h"

namespace truco {

class GameSoundBank {
 public:
  // Null for a value outside the enumeration.
  static engine::AudioClipPtr MakeSound(int sound);
  static engine::AudioClipPtr MakeMusic(int music);
  // Loop lengths, in seconds: whole bars, so the loop point falls on a beat.
  static double MusicSeconds(int music);
  // Coins pouring into the pot, made to loop ("coinSound", the waiting
  // room's stake animation).
  static engine::AudioClipPtr MakeCoins();

 private:
  static engine::AudioClipPtr MenuMusic();
  static engine::AudioClipPtr MatchMusic();
};

}  // namespace truco
