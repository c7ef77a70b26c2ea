#pragma once
// Reads the committed voice sets: assets/voices/<set>/<line>.ogg (or .wav),
// where a set named "masc..." is a male speaker and "fem..." a female one,
// and <line> is the VoiceData list name (truco, seis, ..., vamostrucar), with
// optional take suffixes ("truco-2.ogg"). Made by scripts/make-voices.

#include <filesystem>
#include <vector>

#include "game/audio/VoiceData.h"

namespace truco {

class VoiceLibrary {
 public:
  // The voices folder: TRUCO_ASSETS_DIR/voices, else the source tree's
  // assets/voices (TRUCO_SOURCE_DIR), else ./assets/voices.
  static std::filesystem::path Folder();
  // Sets whose folder name starts with `prefix`, in name order; unreadable
  // files are skipped with a warning, a missing folder gives no sets.
  static std::vector<VoiceData> Load(const std::filesystem::path& folder, const std::string& prefix);
};

}  // namespace truco
