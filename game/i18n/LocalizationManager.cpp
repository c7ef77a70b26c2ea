/*
 * Chooses the language, keeps the loaded tables and translates each text the engine draws. All of
 * it rests on one shared state whose ready flag is the hinge: pinning a language or forgetting the
 * tables only lowers the flag, and the next look-up reloads. A drawn text goes through a cache,
 * then the current table, and falls back to the text as written. Changing the language stores it,
 * reloads, and only then refreshes the registered texts, which would otherwise still be translated
 * with the old table.
 */
#include "game/i18n/LocalizationManager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "game/i18n/LocalizationTable.h"
#include "game/i18n/LocalizedText.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "game/util/Resources.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/ui/TextTranslation.h"

namespace truco {
namespace {

// Texts change with every number they show; a bound keeps a long run's
// cache small.
constexpr size_t kCacheLimit = 4096;

// None stands for Portuguese, whose texts are their own keys; its table exists but stays empty.
enum class Table { None, English, Spanish };

struct State {
  // False means language and table may be stale; look-ups call Reload before using them.
  bool ready = false;
  // While set, it wins over the stored language in Reload.
  std::optional<SystemLanguage> runLanguage;
  SystemLanguage language = SystemLanguage::Portuguese;
  Table table = Table::None;
  std::unordered_map<std::string, std::string> shown;  // written -> drawn
  std::unordered_set<std::string> missing;             // logged already
  std::vector<engine::Ref<LocalizedText>> texts;
};

// Built on first use, so it can be called from other static initialisers without depending on
// their order.
State& S() {
  static State state;
  return state;
}

Table TableOf(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Portuguese: return Table::None;
    case SystemLanguage::Spanish: return Table::Spanish;
    default: return Table::English;
  }
}

std::map<Table, LocalizationTable>& Tables() {
  static std::map<Table, LocalizationTable> tables;
  return tables;
}

// Returns a reference into the map, which stays valid while other tables are added but not after
// ForgetTables.
const LocalizationTable& Load(Table which) {
  auto& tables = Tables();
  auto it = tables.find(which);
  if (it != tables.end()) return it->second;
  // The entry is made before reading, so a missing or malformed resource leaves an empty table
  // behind. The error is then logged once, and look-ups give keys back until ForgetTables allows
  // another try.
  LocalizationTable& table = tables[which];
  if (which == Table::None) return table;
  const std::string name = std::string("localization-") + (which == Table::Spanish ? "es" : "en");
  const auto text = Resources::LoadText(name);
  if (!text) {
    Logg::LogError(LocalizationManager::Tag, "Cannot find filename=" + name);
    return table;
  }
  std::vector<std::string> problems;
  // front() is there to read: Parse adds a problem before it returns false. When it returns true,
  // the problems are only skipped items, hence warnings.
  if (!table.Parse(*text, &problems)) Logg::LogError(LocalizationManager::Tag, name + ": " + problems.front());
  else
    for (const auto& p : problems) Logg::LogWarn(LocalizationManager::Tag, p);
  return table;
}

const LocalizationTable& Current() { return Load(S().table); }

// Numbers, times and scores are the same in every language.
bool HasLetter(const std::string& text) {
  // Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so "É" passes
  // while "12:30" does not.
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

}  // namespace

void LocalizationManager::Install() {
  Reload();
  engine::TextTranslation::Set(&LocalizationManager::Translate);
}

void LocalizationManager::Uninstall() { engine::TextTranslation::Set(nullptr); }

// Works out the language and drops everything derived from the previous one.
void LocalizationManager::Reload() {
  State& s = S();
  s.language = s.runLanguage ? *s.runLanguage : Prefs::GetLanguage();
  const SystemLanguage language = s.language;
  if (language != SystemLanguage::Portuguese && language != SystemLanguage::English &&
      language != SystemLanguage::Spanish)
    Logg::LogInfo(Tag, "LocalizationManager language not supported=" + std::string(SystemLanguages::Name(language)) +
                           " using english");
  s.table = TableOf(language);
  // Loads the table now, so that a missing resource is reported at the switch and not at the first
  // drawn text.
  Current();
  // Cached texts belong to the old table. Clearing `missing` as well lets a key be reported once
  // more for the new language.
  s.shown.clear();
  s.missing.clear();
  s.ready = true;
}

SystemLanguage LocalizationManager::Language() {
  if (!S().ready) Reload();
  return S().language;
}

void LocalizationManager::SetLanguage(SystemLanguage language) { SwitchLanguage(language, true); }

void LocalizationManager::SetRunLanguage(std::optional<SystemLanguage> language) {
  S().runLanguage = language;
  // Takes effect at the next look-up; registered texts are not refreshed from here.
  S().ready = false;
}

const std::vector<SystemLanguage>& LocalizationManager::Offered() {
  static const std::vector<SystemLanguage> offered{SystemLanguage::Portuguese, SystemLanguage::English,
                                                   SystemLanguage::Spanish};
  return offered;
}

std::string LocalizationManager::GetLanguageCode() {
  // Goes by table and not by language, so an unsupported language gives "en", matching the texts
  // actually shown.
  switch (TableOf(Language())) {
    case Table::None: return "pt";
    case Table::Spanish: return "es";
    case Table::English: break;
  }
  return "en";
}

std::optional<SystemLanguage> LocalizationManager::FromCode(std::string_view code) {
  if (code == "pt") return SystemLanguage::Portuguese;
  if (code == "en") return SystemLanguage::English;
  if (code == "es") return SystemLanguage::Spanish;
  return std::nullopt;
}

std::string LocalizationManager::NativeName(SystemLanguage language) {
  switch (TableOf(language)) {
    case Table::None: return "Português";
    case Table::Spanish: return "Español";
    case Table::English: break;
  }
  return "English";
}

void LocalizationManager::SwitchLanguage(SystemLanguage language, bool updateLocalizedTexts) {
  Prefs::SetLanguage(language);
  // A choice made in the settings outlives a run's pin.
  S().runLanguage.reset();
  // Must follow both the store and the unpinning, since Reload reads the pin first and then the
  // stored setting.
  Reload();
  if (updateLocalizedTexts) UpdateLocalizedTexts();
}

std::string LocalizationManager::Get(const std::string& key) { return engine::Utf8::ToUpper(GetLocalized(key)); }

std::string LocalizationManager::GetLocalized(const std::string& key) {
  State& s = S();
  if (!s.ready) Reload();
  if (s.table == Table::None) return key;
  if (auto found = Current().Find(key)) return *found;
  // insert().second is true only the first time, which limits the warning to once per key until
  // the next reload.
  if (HasLetter(key) && s.missing.insert(key).second)
    Logg::LogWarn(Tag, "GetLocalized lang=" + std::string(SystemLanguages::Name(s.language)) + " no key=" + key);
  return key;
}

// False for every key in Portuguese, because that table is empty.
bool LocalizationManager::Has(const std::string& key) {
  if (!S().ready) Reload();
  std::string text = key;
  for (size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;) text.replace(at, 2, "\n");
  return Current().Has(text);
}

std::string LocalizationManager::Translate(const std::string& written) {
  State& s = S();
  if (!s.ready) Reload();
  if (s.table == Table::None) return written;
  // Found by the exact spelling, so "Truco" and "TRUCO" have separate entries and each keeps its
  // own capitals.
  if (auto it = s.shown.find(written); it != s.shown.end()) return it->second;
  std::string shown = GetLocalized(written);
  // A text without a translation comes back unchanged and needs no recasing.
  if (shown != written && engine::Utf8::IsAllUpper(written)) shown = engine::Utf8::ToUpper(shown);
  // A full cache is emptied whole; the texts still on screen fill it again as they are drawn.
  if (s.shown.size() >= kCacheLimit) s.shown.clear();
  s.shown.emplace(written, shown);
  return shown;
}

bool LocalizationManager::GetIsReady() { return S().ready; }

const LocalizationTable& LocalizationManager::TableFor(SystemLanguage language) { return Load(TableOf(language)); }

void LocalizationManager::ForgetTables() {
  Tables().clear();
  // Forces a Reload, which also clears the cache; without it, texts drawn earlier would keep the
  // old tables' wording.
  S().ready = false;
}

void LocalizationManager::Subscribe(LocalizedText* text) {
  auto& texts = S().texts;
  // Subscribing twice keeps one entry, so a text is updated once per switch.
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.emplace_back(text);
}

void LocalizationManager::UpdateLocalizedTexts() {
  auto& texts = S().texts;
  // Entries whose Ref has gone empty are removed first, because the loop below dereferences each
  // one.
  texts.erase(std::remove_if(texts.begin(), texts.end(), [](const auto& t) { return !t; }), texts.end());
  for (auto& t : texts) t->UpdateUI();
}

}  // namespace truco
