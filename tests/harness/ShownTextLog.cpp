#include "tests/harness/ShownTextLog.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/economy/Itens.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

namespace fs = std::filesystem;

bool HasLetter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      out += line[i + 1] == 'n' ? '\n' : line[i + 1];
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

}  // namespace

void ShownTextLog::Look() {
  // Every fourth frame: a text on show for less is not read by anyone.
  if (++frame_ % 4 != 0) return;
  for (engine::Object* root : engine::AllRootObjects())
    root->Visit([&](const engine::Object& o) {
      if (!o.activeInHierarchy()) return false;
      for (engine::Text* t : o.GetComponents<engine::Text>())
        if (t->enabled() && t->translate && t->color.a > 0 && HasLetter(t->text)) texts_.insert(t->text);
      return true;
    });
}

std::string ShownTextLog::Directory() {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  return tmp && *tmp ? (fs::path(tmp) / "shown-texts").string() : std::string();
}

void ShownTextLog::Save() {
  const std::string dir = Directory();
  if (dir.empty() || texts_.empty()) return;
  texts_.erase(Prefs::GetNickname());
  for (int id = 1; id <= Itens::kCount; ++id) texts_.erase(Itens::GetPcoDefinition(id).name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream out(fs::path(dir) / (std::to_string(::getpid()) + ".txt"), std::ios::app);
  for (const std::string& text : texts_) out << Escape(text) << "\n";
  texts_.clear();
}

std::set<std::string> ShownTextLog::ReadAll() {
  std::set<std::string> all;
  const std::string dir = Directory();
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return all;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) all.insert(Unescape(line));
  }
  return all;
}

}  // namespace truco
