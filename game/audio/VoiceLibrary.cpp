/*
 * Turns a folder tree into voice sets: each matching subfolder becomes one set, and each audio
 * file in it lands in the list its name selects. Load does the walk and ListFor maps a file's line
 * name to the list.
 */
#include "game/audio/VoiceLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/engine/core/AssetDirectory.h"
#include "platform/engine/core/Debug.h"

namespace truco {

namespace {

// Null means the name is no known line; the match is exact and case-sensitive.
std::vector<engine::AudioClipPtr>* ListFor(VoiceData& v, const std::string& line) {
  if (line == "truco") return &v.truco;
  if (line == "seis") return &v.seis;
  if (line == "nove") return &v.nove;
  if (line == "dez") return &v.dez;
  if (line == "doze") return &v.doze;
  if (line == "tofora") return &v.tofora;
  if (line == "desce") return &v.desce;
  if (line == "segurar") return &v.segurar;
  if (line == "vamostrucar") return &v.vamostrucar;
  return nullptr;
}

}  // namespace

std::filesystem::path VoiceLibrary::Folder() {
  return engine::AssetDirectory::Path() / "voices";
}

std::vector<VoiceData> VoiceLibrary::Load(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<VoiceData> sets;
  std::error_code ec;
  std::vector<std::filesystem::path> dirs;
  // Given the error code, a folder that cannot be opened yields an empty range instead of
  // throwing. Finding the prefix at position 0 is a starts-with test.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_directory() && entry.path().filename().string().rfind(prefix, 0) == 0) dirs.push_back(entry.path());
  // Directory iteration has no fixed order, so sorting keeps the sets, and below the takes, in the
  // same order on every machine.
  std::sort(dirs.begin(), dirs.end());
  for (const auto& dir : dirs) {
    VoiceData voice;
    voice.id = dir.filename().string();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::string ext = file.extension().string();
      if (ext != ".ogg" && ext != ".wav") continue;
      std::string line = file.stem().string();
      // Cuts the take suffix: "truco-2" has its dash at 5 and becomes "truco". Without a dash,
      // find gives npos and the whole stem stays.
      line = line.substr(0, line.find('-'));
      auto* list = ListFor(voice, line);
      if (!list) continue;
      if (auto clip = engine::AudioClip::FromFile(file, voice.id + "/" + file.stem().string())) list->push_back(std::move(clip));
      else engine::Debug::LogWarning("voice: unreadable file=" + file.string());
    }
    sets.push_back(std::move(voice));
  }
  return sets;
}

}  // namespace truco
