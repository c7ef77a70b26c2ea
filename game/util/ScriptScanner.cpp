/*
 * Collects the program's C++ sources as a map from file stem to text, for tools that search them.
 * It walks three top folders under the configured root, sorts the paths, applies the two filters
 * and reads what remains. Nothing is found until SetSourceRoot has been given a path.
 */
#include "game/util/ScriptScanner.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace truco {
namespace {

std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void ScriptScanner::SetSourceRoot(const std::filesystem::path& root) { Root() = root; }

const std::filesystem::path& ScriptScanner::SourceRoot() { return Root(); }

std::map<std::string, std::string> ScriptScanner::GetScripts(const std::vector<std::string>& exceptions,
                                                             const std::vector<std::string>& must) {
  std::map<std::string, std::string> scripts;
  if (Root().empty()) return scripts;
  std::vector<std::filesystem::path> files;
  for (const char* top : {"game", "platform", "apps"}) {
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(Root() / top, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const auto& path = it->path();
      const auto extension = path.extension().string();
      if ((extension == ".h" || extension == ".cpp") && it->is_regular_file(ec)) files.push_back(path);
    }
  }
  // Fixes the order in which files sharing a stem are joined below, since directory walks have no
  // specified order.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const auto name = path.stem().string();
    // Exceptions match the whole stem, so "Logg" skips Logg.h and Logg.cpp but not LoggSettings.h.
    if (Contains(exceptions, name)) continue;
    if (!must.empty()) {
      const auto relative = path.lexically_relative(Root()).generic_string();
      // Here one matching part of the relative path is enough, so "game/util" keeps that whole
      // folder.
      if (std::none_of(must.begin(), must.end(),
                       [&](const std::string& part) { return relative.find(part) != std::string::npos; }))
        continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Appends, because a header and its source share one entry: Logg.cpp comes first, then Logg.h.
    scripts[name] += text.str();
  }
  return scripts;
}

}  // namespace truco
