#pragma once
// One seat's voice: its gender and, per voice line, the clips it may say
// (filled by TextController::AddSoundToPlayer when the seat is made).
// PlayVoice picks one clip of the line at random and plays it on the sound
// controller's effects player, over whatever else sounds.
//
// Voice line ids: 0 truco, 1 seis, 2 nove (dez in Mineiro), 3 doze,
// 5 segurar, 6 tô fora, 7 desce, 8 vamos trucar. The Mineiro choice needs the
// match's variant, which the seat passes in (modalidade 3 is Mineiro).

#include <vector>

#include "game/match/rules/Card.h"
#include "platform/engine/audio/AudioClip.h"

namespace engine {
class Random;
}

namespace truco {

class PlayerInterface {
 public:
  int gender = 1;  // 2 female, otherwise male
  std::vector<engine::AudioClipPtr> soundTruco, soundSeis, soundNove, soundDez, soundDoze, soundToFora,
      soundDesce, soundSegurar, soundVamosTrucar;
  // Voice line ids said so far, most recent last (the last few only), so a
  // headless table can tell what a seat said.
  std::vector<int> spoken;

  // Draws from the engine's random source.
  void PlayVoice(int idVoice, int modalidade);
  void PlayVoice(int idVoice, int modalidade, engine::Random& random);
  // The list line `idVoice` draws from, or null for an id without a line.
  const std::vector<engine::AudioClipPtr>* ClipsFor(int idVoice, int modalidade) const;
};

}  // namespace truco
