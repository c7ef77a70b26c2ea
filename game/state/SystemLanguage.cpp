/*
 * Maps languages to names and back through one table indexed by the enum value, and picks the
 * device's language. Device tries the override first and then parses the engine's name with the
 * same Parse that reads stored choices.
 */
#include "game/state/SystemLanguage.h"

#include <array>
#include <cctype>

#include "platform/engine/device/Device.h"

namespace truco {
namespace {

// The order must match the enum entry for entry, with Unknown last, since it sets the size. A
// swapped pair would compile and quietly give the wrong names.
constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> kNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish",
    "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian",
    "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian",
    "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish",
    "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown",
};

std::optional<SystemLanguage>& Override() {
  static std::optional<SystemLanguage> language;
  return language;
}

}  // namespace

std::string_view SystemLanguages::Name(SystemLanguage language) {
  const auto index = static_cast<size_t>(language);
  // A value outside the enum, a negative one included, becomes a large index and reads as
  // "Unknown".
  return index < kNames.size() ? kNames[index] : kNames.back();
}

std::optional<SystemLanguage> SystemLanguages::Parse(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    const auto candidate = kNames[i];
    // Whole names only: "Chinese" does not match "ChineseSimplified".
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(candidate[k])) ==
             std::tolower(static_cast<unsigned char>(name[k]));
    if (same) return static_cast<SystemLanguage>(i);
  }
  return std::nullopt;
}

SystemLanguage SystemLanguages::Device() {
  if (Override()) return *Override();
  return Parse(engine::Device::SystemLanguageName()).value_or(SystemLanguage::English);
}

// Passing nullopt lifts the override.
void SystemLanguages::SetDeviceOverride(std::optional<SystemLanguage> language) { Override() = language; }

}  // namespace truco
