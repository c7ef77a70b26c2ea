#pragma once
// The application's bundled resources: plain files under one root folder
// (assets/resources/ of the source tree, or TRUCO_ASSETS_DIR/resources when
// that variable is set, as in an installed game). A "text resource" named N is
// the file N.txt or N.json at the root; a "resource folder" is a directory
// below it whose files are loaded by name order. Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace truco {

class Resources {
 public:
  // The folder holding the resources.
  static std::filesystem::path Root();
  // Overrides the root (tests and tools); an empty path restores the default.
  static void SetRoot(const std::filesystem::path& root);

  // The text of resource `name`, or nothing when there is no such file.
  static std::optional<std::string> LoadText(std::string_view name);
  // The texts of every file in `folder` whose name ends with `extension`,
  // ordered by file name; empty when the folder is missing.
  static std::vector<std::string> LoadFolder(std::string_view folder, std::string_view extension);
};

}  // namespace truco
