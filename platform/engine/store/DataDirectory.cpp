/*
 * Works out the user's data directory afresh on each call, so a later override or changed
 * environment takes effect; one mutex guards the override.
 */
#include "platform/engine/store/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {
std::mutex mutex;
std::string overridePath;

// Call with the mutex held. A variable that is set but empty counts as unset and falls through to
// the next choice.
std::string Resolve() {
  if (!overridePath.empty()) return overridePath;
  if (const char* dir = std::getenv("TRUCO_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/truco";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/truco";
  return "./truco-data";
}
}  // namespace

std::string DataDirectory::Path() {
  std::lock_guard lock(mutex);
  std::string path = Resolve();
  std::error_code ec;
  // Failure lands in ec instead of throwing; the path is returned either way.
  std::filesystem::create_directories(path, ec);
  return path;
}

void DataDirectory::SetOverride(const std::string& path) {
  std::lock_guard lock(mutex);
  overridePath = path;
}

bool DataDirectory::Overridden() {
  std::lock_guard lock(mutex);
  return !overridePath.empty();
}

}  // namespace engine
