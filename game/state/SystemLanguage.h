#pragma once
// The languages a device can report, by the names the store keeps
// ("Portuguese", "English", ...). Only Portuguese, English and Spanish have
// translations; the others still round-trip through the store.

#include <optional>
#include <string_view>

namespace truco {

enum class SystemLanguage : int {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
  Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
  Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
  Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
  ChineseTraditional, Unknown,
};

class SystemLanguages {
 public:
  static std::string_view Name(SystemLanguage language);
  // The language whose name equals `name` ignoring letter case.
  static std::optional<SystemLanguage> Parse(std::string_view name);
  // The device's current language: the override when set, else what the
  // engine's device layer reports (English when it names none of ours).
  static SystemLanguage Device();
  static void SetDeviceOverride(std::optional<SystemLanguage> language);
};

}  // namespace truco
