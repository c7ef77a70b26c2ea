#pragma once
// One speaker's voice lines: a list of clips per line (a speaker may have
// several takes of a line).

#include <string>
#include <vector>

#include "platform/engine/audio/AudioClip.h"

namespace truco {

struct VoiceData {
  std::string id;
  std::vector<engine::AudioClipPtr> truco, seis, nove, dez, doze, tofora, desce, segurar, vamostrucar;
};

}  // namespace truco
