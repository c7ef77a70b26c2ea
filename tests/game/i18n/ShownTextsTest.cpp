// Every text that any screen test showed, and that the game writes as it is
// in its sources, has an English and a Spanish translation. (Texts made up
// from parts, with numbers or names inside, are checked where the screens
// are played in every language: tests/game/screens/ScreenTextsTest.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "tests/harness/ShownTextLog.h"

namespace truco {
namespace {

namespace fs = std::filesystem;

std::string Sources() {
  const char* root = std::getenv("TRUCO_SOURCE_DIR");
  std::string all;
  if (!root) return all;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "game")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

// The text as a C++ literal writes it.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

TEST(ShownTextsTest, EveryWrittenTextTheScreensShowedIsTranslated) {
  const std::set<std::string> shown = ShownTextLog::ReadAll();
  if (shown.empty()) GTEST_SKIP() << "no screen test ran before this one (run under CTest)";
  const std::string sources = Sources();
  ASSERT_FALSE(sources.empty()) << "TRUCO_SOURCE_DIR names no source tree";
  for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Spanish}) {
    const LocalizationTable& table = LocalizationManager::TableFor(language);
    std::string missing;
    for (const std::string& text : shown)
      if (sources.find(Literal(text)) != std::string::npos && !table.Has(text)) missing += "\n  " + Literal(text);
    EXPECT_TRUE(missing.empty()) << SystemLanguages::Name(language)
                                 << " has no entry for these texts a screen showed (add one to both tables):" << missing;
  }
}

}  // namespace
}  // namespace truco
