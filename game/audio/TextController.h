#pragma once
// The voice sets of the whole application (made on first use, kept across
// screens) and the names of the truco calls. Sets are read from the voices
// folder when the controller wakes: `masc` the male speakers, `fem` the
// female ones. Main thread only.

#include <string>
#include <vector>

#include "game/audio/PlayerInterface.h"
#include "game/audio/VoiceData.h"
#include "platform/engine/core/Singleton.h"

namespace engine {
class Random;
}

namespace truco {

class TextController : public engine::SingletonPersistanceAuto<TextController> {
 public:
  std::vector<VoiceData> masc;
  std::vector<VoiceData> fem;

  // Gives the seat one speaker chosen at random among its gender's sets,
  // appending that set's clips line by line. No sets: the seat stays mute.
  void AddSoundToPlayer(PlayerInterface& pi);
  void AddSoundToPlayer(PlayerInterface& pi, engine::Random& random);

  // "Truco", "Seis", "Nove" ("Dez" in Mineiro, modalidade 3), "Doze" for
  // levels 0..3, else empty.
  static std::string TrucoTextValue(int value, int modalidade);

 protected:
  void AwakeSingleton() override;
};

}  // namespace truco
