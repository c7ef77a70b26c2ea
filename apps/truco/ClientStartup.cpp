#include "apps/truco/ClientStartup.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "game/screens/SoundSettings.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/store/DataDirectory.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/review/ReviewService.h"

namespace truco {

ClientStartup::ClientStartup(const ClientStartupOptions& options) {
  if (!options.logPath.empty()) OpenLog(options.logPath);
  engine::Audio::Open({.headless = options.headless});
  SoundSettings::Apply();
  if (options.headless) TellDamageUnattended();
  // Each review asked for is recorded beside the store; only a window opens the page.
  review::ReviewOptions reviews;
  reviews.recordPath = engine::DataDirectory::Path() + "/reviews.jsonl";
  reviews.openBrowser = !options.headless;
  review::ReviewService::Install(std::make_unique<review::ReviewService>(reviews));
}

void ClientStartup::TellDamageUnattended() {
  // Nobody is there to answer the recovery question, and an unanswered
  // question would hold the run: say it here and go on with the fresh store.
  auto& store = engine::KeyValueStore::Default();
  if (store.quarantinedPath().empty()) return;
  std::cerr << "the saved data was damaged and was set aside as " << store.quarantinedPath()
            << "; this run starts afresh";
  if (store.backupOffered()) std::cerr << " (the last good copy is " << store.backupPath() << ")";
  std::cerr << "\n";
  store.AcknowledgeDamage();
}

ClientStartup::~ClientStartup() {
  // The device closes here, before SDL shuts down at exit.
  engine::Audio::SetCurrent(nullptr);
  engine::Debug::OpenFile("");
}

std::string ClientStartup::DefaultLogPath() {
  const char* data = std::getenv("TRUCO_DATA_DIR");
  if (engine::DataDirectory::Overridden() || (data && *data)) return engine::DataDirectory::Path() + "/truco.log";
  std::string state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) state = std::string(xdg) + "/truco";
  else if (const char* home = std::getenv("HOME"); home && *home) state = std::string(home) + "/.local/state/truco";
  else return engine::DataDirectory::Path() + "/truco.log";
  std::error_code ec;
  std::filesystem::create_directories(state, ec);
  return state + "/truco.log";
}

bool ClientStartup::OpenLog(const std::string& path) {
  if (engine::Debug::OpenFile(path, kMaxLogBytes, 1)) return true;
  std::cerr << "cannot write the log file " << path << "\n";
  return false;
}

}  // namespace truco
