// Every text that any screen test showed, and that the game writes as it is
// in its sources, has an English and a Spanish translation; and every text
// any screen test showed fits its box in Portuguese, English and Spanish, at
// 1920x1080 and 1280x720. (Texts made up from parts, with numbers or names
// inside, are also checked where the screens are played in every language:
// tests/game/screens/ScreenTextsTest.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "platform/engine/render/FontLibrary.h"
#include "platform/engine/render/TextFit.h"
#include "platform/engine/ui/Text.h"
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
  std::set<std::string> shown;
  for (const ShownText& t : ShownTextLog::ReadAll()) shown.insert(t.text);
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

TEST(ShownTextsTest, EveryTextTheScreensShowedFitsItsBoxInEveryLanguage) {
  const std::set<ShownText> shown = ShownTextLog::ReadAll();
  if (shown.empty()) GTEST_SKIP() << "no screen test ran before this one (run under CTest)";
  engine::FontLibrary fonts;
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  for (SystemLanguage language : {SystemLanguage::Portuguese, SystemLanguage::English, SystemLanguage::Spanish}) {
    const LocalizationTable& table = LocalizationManager::TableFor(language);
    std::set<std::string> overflows;
    for (const ShownText& s : shown) {
      engine::Text text;
      text.fontSize = s.fontSize;
      text.minFontSize = s.minFontSize;
      text.bold = s.bold;
      text.wrap = s.wrap;
      text.bestFit = s.bestFit;
      const std::string drawn = table.Translate(s.text).value_or(s.text);
      for (float scale : {1.f, 2.f / 3}) {
        const engine::FittedText fit = engine::TextFit::Layout(fonts, text, drawn, scale, float(s.width), float(s.height));
        if (fit.fits) continue;
        overflows.insert(s.path + " \"" + drawn + "\": box " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                         ", text " + std::to_string(int(fit.block.width / scale)) + "x" +
                         std::to_string(int(fit.block.height() / scale)) + (scale < 1 ? " at 1280x720" : ""));
        break;
      }
    }
    std::string list;
    for (const auto& o : overflows) list += "\n  " + o;
    EXPECT_TRUE(overflows.empty()) << "in " << SystemLanguages::Name(language)
                                   << " too large for the box (shorten the wording, or give the text best fit):" << list;
  }
}

}  // namespace
}  // namespace truco
