#include "game/state/SystemLanguage.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace truco {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> kNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish",
    "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian",
    "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian",
    "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish",
    "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown",
};

struct LocaleCode {
  std::string_view code;
  SystemLanguage language;
};

constexpr LocaleCode kCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},   {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},     {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},   {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},   {"lt", SystemLanguage::Lithuanian}, {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian}, {"no", SystemLanguage::Norwegian},  {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},  {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak}, {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},   {"sv", SystemLanguage::Swedish},    {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},   {"uk", SystemLanguage::Ukrainian},  {"vi", SystemLanguage::Vietnamese},
};

std::optional<SystemLanguage>& Override() {
  static std::optional<SystemLanguage> language;
  return language;
}

}  // namespace

std::string_view SystemLanguages::Name(SystemLanguage language) {
  const auto index = static_cast<size_t>(language);
  return index < kNames.size() ? kNames[index] : kNames.back();
}

std::optional<SystemLanguage> SystemLanguages::Parse(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    const auto candidate = kNames[i];
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(candidate[k])) ==
             std::tolower(static_cast<unsigned char>(name[k]));
    if (same) return static_cast<SystemLanguage>(i);
  }
  return std::nullopt;
}

SystemLanguage SystemLanguages::FromLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& entry : kCodes)
    if (entry.code == code) return entry.language;
  return SystemLanguage::Unknown;
}

SystemLanguage SystemLanguages::Device() {
  if (Override()) return *Override();
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view locale(value);
    if (locale == "C" || locale.starts_with("C.") || locale == "POSIX") continue;
    return FromLocale(locale);
  }
  return SystemLanguage::English;
}

void SystemLanguages::SetDeviceOverride(std::optional<SystemLanguage> language) { Override() = language; }

}  // namespace truco
