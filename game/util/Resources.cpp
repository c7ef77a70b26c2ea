/*
 * Loads bundled text files from one root folder, either the override or the engine's asset
 * directory. The root is worked out on each load, so a new override applies to the next call.
 * Missing files and folders give empty results instead of exceptions.
 */
#include "game/util/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/engine/core/AssetDirectory.h"

namespace truco {
namespace {

std::filesystem::path& Override() {
  static std::filesystem::path root;
  return root;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  // The error code overload reports a bad path as false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Resource names come from code, but keep them inside the root all the same.
bool IsPlainName(std::string_view name) {
  // Accepts a single path component: "Logg" passes, while "../Logg" fails on its separator.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

}  // namespace

std::filesystem::path Resources::Root() {
  if (!Override().empty()) return Override();
  return engine::AssetDirectory::Path() / "resources";
}

void Resources::SetRoot(const std::filesystem::path& root) { Override() = root; }

std::optional<std::string> Resources::LoadText(std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  const auto root = Root();
  // The order matters when both files exist: N.txt is returned and N.json is not read.
  for (const char* extension : {".txt", ".json"}) {
    if (auto text = ReadFile(root / (std::string(name) + extension))) return text;
  }
  return std::nullopt;
}

std::vector<std::string> Resources::LoadFolder(std::string_view folder, std::string_view extension) {
  std::vector<std::string> texts;
  if (!IsPlainName(folder)) return texts;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // If the folder cannot be opened, the error code is set and the loop runs zero times.
  for (const auto& entry : std::filesystem::directory_iterator(Root() / folder, ec)) {
    const auto name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      files.push_back(entry.path());
  }
  // Directory iteration has no specified order, so sorting is what makes "first record" mean the
  // same file on every machine.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (auto text = ReadFile(file)) texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace truco
