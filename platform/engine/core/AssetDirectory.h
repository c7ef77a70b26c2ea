#pragma once
// Where the program's assets (fonts, voices, resources, the backend's seed)
// are: TRUCO_ASSETS_DIR when set; else the installed copy beside the program,
// <prefix>/share/truco/assets for <prefix>/bin/<program>; else the source
// tree's (TRUCO_SOURCE_DIR, or the one this build came from); else ./assets.
// An installed program never reads the source tree it was built from.

#include <filesystem>

namespace engine {

class AssetDirectory {
 public:
  static std::filesystem::path Path();
};

}  // namespace engine
