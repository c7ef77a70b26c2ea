/*
 * Records the texts that screens show, with their font settings and box sizes, and passes them
 * between test processes as files of tab-separated rows. Look gathers entries into a set while
 * frames run, Save appends the set to a file named after the process, and ReadAll merges the files
 * into one set. Escape and Unescape must stay exact opposites, and the column order in Save must
 * match the one in ReadAll. With TRUCO_TEST_TMP unset or empty, nothing is written or read.
 */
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

// Bytes from 0x80 up belong to non-ASCII UTF-8 characters and count as letters, while "1.000" has
// none. The unsigned type matters, since std::isalpha is undefined for negative values.
bool HasLetter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Tabs and line breaks delimit the file's fields and rows, so they may not appear raw. The
// backslash is doubled so that a literal backslash followed by n does not come back as a line
// break.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // Both characters of a pair are consumed together; a lone backslash at the end of the line is
    // kept as it is.
    if (line[i] == '\\' && i + 1 < line.size()) {
      out += line[i + 1] == 'n' ? '\n' : line[i + 1] == 't' ? '\t' : line[i + 1];
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

std::string PathOf(const engine::Object& o) {
  std::string path = o.name();
  for (const engine::Object* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

}  // namespace

void ShownTextLog::Look() {
  // Every fourth frame: a text on show for less is not read by anyone.
  if (++frame_ % 4 != 0) return;
  for (engine::Object* root : engine::AllRootObjects())
    root->Visit([&](const engine::Object& o) {
      // Returning false skips the whole hidden branch.
      if (!o.activeInHierarchy()) return false;
      for (engine::Text* t : o.GetComponents<engine::Text>()) {
        if (!t->enabled() || !t->translate || t->color.a <= 0 || !HasLetter(t->text)) continue;
        const engine::Vec2 size = o.rectTransform().rectMax() - o.rectTransform().rectMin();
        // A set, so a text that stays the same over many frames is stored once.
        texts_.insert({t->text, PathOf(o), t->fontSize, t->minFontSize, t->bold, t->wrap, t->bestFit,
                       int(size.x), int(size.y)});
      }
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
  // The player's nickname and the item names are left out, but only where they make up the whole
  // text; a sentence containing one is still saved. Item ids run from 1 to kCount inclusive.
  std::set<std::string> names{Prefs::GetNickname()};
  for (int id = 1; id <= Itens::kCount; ++id) names.insert(Itens::GetPcoDefinition(id).name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Appends because several harnesses in one process share this file; ReadAll's set drops repeated
  // rows.
  std::ofstream out(fs::path(dir) / (std::to_string(::getpid()) + ".txt"), std::ios::app);
  for (const ShownText& t : texts_) {
    if (names.count(t.text)) continue;
    out << Escape(t.text) << '\t' << Escape(t.path) << '\t' << t.fontSize << '\t' << t.minFontSize << '\t'
        << t.bold << '\t' << t.wrap << '\t' << t.bestFit << '\t' << t.width << '\t' << t.height << "\n";
  }
  // Emptied so that a second Save does not write the same rows again.
  texts_.clear();
}

std::set<ShownText> ShownTextLog::ReadAll() {
  std::set<ShownText> all;
  const std::string dir = Directory();
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return all;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      // Empty fields are kept, since the loop ends only when no tab is left: eight tabs give the
      // nine fields needed below.
      for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (f.size() != 9) continue;  // a line cut by a process that stopped
      ShownText t{Unescape(f[0]), Unescape(f[1])};
      t.fontSize = std::atoi(f[2].c_str());
      t.minFontSize = std::atoi(f[3].c_str());
      t.bold = f[4] == "1";
      t.wrap = f[5] == "1";
      t.bestFit = f[6] == "1";
      t.width = std::atoi(f[7].c_str());
      t.height = std::atoi(f[8].c_str());
      all.insert(std::move(t));
    }
  }
  return all;
}

}  // namespace truco
