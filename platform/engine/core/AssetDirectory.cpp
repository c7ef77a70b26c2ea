/*
 * Tries the candidate locations in order and returns the first that fits; the environment override
 * and the last relative fallback are returned without a check that they exist.
 */
#include "platform/engine/core/AssetDirectory.h"

#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

bool IsDirectory(const std::filesystem::path& path) {
  // The error_code overload turns a failed lookup into false instead of an exception, so the
  // search moves on.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

std::filesystem::path AssetDirectory::Path() {
  if (const char* assets = std::getenv("TRUCO_ASSETS_DIR"); assets && *assets) return assets;
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = program.parent_path().parent_path() / "share" / "truco" / "assets";
    if (IsDirectory(installed)) return installed;
  }
  if (const char* source = std::getenv("TRUCO_SOURCE_DIR"); source && *source) {
    if (IsDirectory(std::filesystem::path(source) / "assets")) return std::filesystem::path(source) / "assets";
  }
#ifdef TRUCO_SOURCE_ASSETS
  if (IsDirectory(TRUCO_SOURCE_ASSETS)) return TRUCO_SOURCE_ASSETS;
#endif
  return "assets";
}

}  // namespace engine
