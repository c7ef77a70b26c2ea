/*
 * Picks and plays a seat's voice lines: ClipsFor maps a line id to its clip list, and PlayVoice
 * records the id, draws a clip and sends it to the sound controller, or straight to the engine's
 * audio when there is no controller.
 */
#include "game/audio/PlayerInterface.h"

#include <exception>

#include "game/audio/SoundController.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"

namespace truco {

namespace {
constexpr size_t kSpokenKept = 16;
}

const std::vector<engine::AudioClipPtr>* PlayerInterface::ClipsFor(int idVoice, int modalidade) const {
  switch (idVoice) {
    case 0: return &soundTruco;
    case 1: return &soundSeis;
    case 2: return modalidade == MINEIRO ? &soundDez : &soundNove;
    case 3: return &soundDoze;
    case 5: return &soundSegurar;
    case 6: return &soundToFora;
    case 7: return &soundDesce;
    case 8: return &soundVamosTrucar;
    default: return nullptr;
  }
}

void PlayerInterface::PlayVoice(int idVoice, int modalidade) {
  PlayVoice(idVoice, modalidade, engine::Engine::Current().random());
}

void PlayerInterface::PlayVoice(int idVoice, int modalidade, engine::Random& random) {
  try {
    const auto* clips = ClipsFor(idVoice, modalidade);
    if (!clips) return;
    // Drops the oldest id, so the list holds at most 16. The id is recorded even if the line has
    // no clips, so what a seat said can still be read without sound.
    if (spoken.size() >= kSpokenKept) spoken.erase(spoken.begin());
    spoken.push_back(idVoice);
    if (clips->empty()) return;
    // Relies on Range leaving out its upper end.
    const engine::AudioClipPtr& clip = (*clips)[random.Range(0, int(clips->size()))];
    if (SoundController* sc = SoundController::instance()) sc->PlayClip(clip);
    else engine::Audio::Current().PlayEffect(clip);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("error e=") + e.what());
  }
}

}  // namespace truco
