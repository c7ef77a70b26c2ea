#pragma once
// The program's own source files, for design-time tools (the logging
// settings list the tags declared in them). On a device there is no source
// tree: the root is unset and every lookup is empty. Main thread only.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace truco {

class ScriptScanner {
 public:
  // The source tree's root (the repository); empty disables scanning.
  static void SetSourceRoot(const std::filesystem::path& root);
  static const std::filesystem::path& SourceRoot();

  // Script name (file name without extension, "FacebookManager") to source
  // text, for every .h and .cpp file under game/, platform/ and apps/ of the
  // root. A script named in `exceptions` is left out; when `must` is not
  // empty, only scripts whose path relative to the root contains one of its
  // entries are kept. A header and its source share one entry, joined.
  static std::map<std::string, std::string> GetScripts(const std::vector<std::string>& exceptions,
                                                       const std::vector<std::string>& must);
};

}  // namespace truco
