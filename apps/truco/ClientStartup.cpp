#include "apps/truco/ClientStartup.h"

#include <filesystem>
#include <iostream>

#include "game/screens/SoundSettings.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/store/DataDirectory.h"

namespace truco {

ClientStartup::ClientStartup(const ClientStartupOptions& options) {
  if (!options.logPath.empty()) OpenLog(options.logPath);
  engine::Audio::Open({.headless = options.headless});
  SoundSettings::Apply();
}

ClientStartup::~ClientStartup() {
  // The device closes here, before SDL shuts down at exit.
  engine::Audio::SetCurrent(nullptr);
  engine::Debug::OpenFile("");
}

std::string ClientStartup::DefaultLogPath() { return engine::DataDirectory::Path() + "/truco.log"; }

bool ClientStartup::OpenLog(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > kMaxLogBytes && !ec) std::filesystem::rename(path, path + ".1", ec);
  if (engine::Debug::OpenFile(path)) return true;
  std::cerr << "cannot write the log file " << path << "\n";
  return false;
}

}  // namespace truco
