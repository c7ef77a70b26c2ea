#pragma once
// The player's language and the translation of the game's texts into it.
// The game writes every text in Portuguese, which is also the key of its
// translation; English and Spanish tables are text resources
// ("localization-en", "localization-es"). Any language other than those
// three reads the English table. Portuguese needs no table: a look-up gives
// the key back.
//
// The language is the stored setting ("language"), or while the player has
// chosen none the device's (TRUCO_LANGUAGE, LC_ALL, LC_MESSAGES, LANG); a
// run may also be pinned to one without storing it (the command line, tests).
// Install() hands the translator to the engine, so every Text is drawn in
// the player's language without its screen doing anything. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/SystemLanguage.h"

namespace truco {

class LocalizedText;
class LocalizationTable;

class LocalizationManager {
 public:
  static constexpr const char* Tag = "LocalizationManager";

  // Reads the language anew (a new store, a new run) and has the engine draw
  // texts through Translate.
  static void Install();
  static void Uninstall();

  // The interface language: the run's pin, else the stored choice, else the device's.
  static SystemLanguage Language();
  // The player's choice, stored; the table is reloaded and registered texts updated.
  static void SetLanguage(SystemLanguage language);
  // Pins this run to `language` (nothing stored); nothing unpins it.
  static void SetRunLanguage(std::optional<SystemLanguage> language);
  // The three the game offers, in the order a chooser lists them.
  static const std::vector<SystemLanguage>& Offered();
  // "pt", "es" or "en".
  static std::string GetLanguageCode();
  // The language of a code the game offers ("pt", "en", "es"), else nothing.
  static std::optional<SystemLanguage> FromCode(std::string_view code);
  // A language's own name as its speakers write it ("Português", "English", "Español").
  static std::string NativeName(SystemLanguage language);

  // Stores the language, reloads the table and, when asked, re-translates
  // every registered LocalizedText.
  static void SwitchLanguage(SystemLanguage language, bool updateLocalizedTexts);

  // The translation of `key`, in capitals.
  static std::string Get(const std::string& key);
  // The translation as written; the key itself in Portuguese or when the
  // table has none (logged once per key).
  static std::string GetLocalized(const std::string& key);
  // Whether the table has a translation ("\n" written as two characters
  // counts as a line break).
  static bool Has(const std::string& key);
  // What a drawn text shows: as GetLocalized, keeping a text written in
  // capitals in capitals. This is the engine's translator.
  static std::string Translate(const std::string& written);
  static bool GetIsReady();

  // The table of a language as the resources hold it (tests and tools).
  static const LocalizationTable& TableFor(SystemLanguage language);
  // The tables are read again at their next use (the resources changed).
  static void ForgetTables();

  static void Subscribe(LocalizedText* text);
  static void UpdateLocalizedTexts();

 private:
  static void Reload();
};

}  // namespace truco
