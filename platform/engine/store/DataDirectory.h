#pragma once
// Where the user's files live: TRUCO_DATA_DIR when set (tests and several
// headless clients each use their own), else $XDG_DATA_HOME/truco, else
// ~/.local/share/truco. SetOverride wins over all (the --data-dir flag).

#include <string>

namespace engine {

class DataDirectory {
 public:
  static std::string Path();  // created on first use
  static void SetOverride(const std::string& path);
  static bool Overridden();
};

}  // namespace engine
