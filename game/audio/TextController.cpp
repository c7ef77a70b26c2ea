/*
 * Loads the speakers' voice sets once, at wake-up, and later deals one of them to a seat. The two
 * lists filled on waking are the pool every deal draws from, and dealing only reads them, so
 * several seats may end up with the same speaker.
 */
#include "game/audio/TextController.h"

#include "game/audio/VoiceLibrary.h"
#include "game/match/rules/MatchRules.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"

namespace truco {

namespace {

void Append(std::vector<engine::AudioClipPtr>& to, const std::vector<engine::AudioClipPtr>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void TextController::AwakeSingleton() {
  // Sets given before waking (tests, tools) are kept.
  if (masc.empty() && fem.empty()) {
    auto folder = VoiceLibrary::Folder();
    masc = VoiceLibrary::Load(folder, "masc");
    fem = VoiceLibrary::Load(folder, "fem");
    if (masc.empty() && fem.empty())
      engine::Debug::LogWarning("voice: no voice sets in folder=" + folder.string());
  }
}

void TextController::AddSoundToPlayer(PlayerInterface& pi) {
  AddSoundToPlayer(pi, engine::Engine::Current().random());
}

void TextController::AddSoundToPlayer(PlayerInterface& pi, engine::Random& random) {
  // Only gender 2 selects the female sets; any other value, 0 included, takes the male ones.
  const std::vector<VoiceData>& sets = pi.gender == 2 ? fem : masc;
  if (sets.empty()) return;
  // One draw serves all nine lines, so a single call never mixes two voices. A second call for the
  // same seat adds another set's clips to those already there.
  const VoiceData& v = sets[random.Range(0, int(sets.size()))];
  Append(pi.soundTruco, v.truco);
  Append(pi.soundSeis, v.seis);
  Append(pi.soundNove, v.nove);
  Append(pi.soundDez, v.dez);
  Append(pi.soundDoze, v.doze);
  Append(pi.soundToFora, v.tofora);
  Append(pi.soundDesce, v.desce);
  Append(pi.soundSegurar, v.segurar);
  Append(pi.soundVamosTrucar, v.vamostrucar);
}

std::string TextController::TrucoTextValue(int value, int modalidade) {
  return std::string(truco::TrucoTextValue(value, modalidade));
}

}  // namespace truco
