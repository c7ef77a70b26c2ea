/*
 * Reads and writes the logging filter record as JSON, and collects the tags declared in source
 * text. Reading is all or nothing: a missing field keeps its default, but one malformed field
 * rejects the record. Tag detection takes the texts from ScriptScanner, searches each for the
 * known declaration spellings and replaces the list in one step.
 */
#include "game/util/LoggSettings.h"

#include <boost/json.hpp>

#include "game/util/ScriptScanner.h"
#include "game/util/StringUtils.h"

namespace truco {
namespace {

// Indexed by the numeric value of LogLevel, for reading and writing alike, so the order here must
// match the enum.
constexpr const char* kLevelNames[] = {"Verbose", "Info", "Warn", "Error"};

// A tag is declared as `static constexpr const char* Tag = "Name";` in C++;
// "const string Tag" is the older spelling some scripts still use.
constexpr const char* kTagPrefixes[] = {"const string Tag", "const char* Tag"};

std::optional<LogLevel> ParseLevel(const boost::json::value& value) {
  if (value.is_int64() || value.is_uint64()) {
    const auto level = value.to_number<std::int64_t>();
    // The range check keeps the cast within the declared levels; 4 or -1 rejects the record.
    if (level >= 0 && level <= 3) return static_cast<LogLevel>(level);
    return std::nullopt;
  }
  if (value.is_string()) {
    for (int i = 0; i < 4; ++i) {
      // The comparison is exact, so "warn" is not accepted for "Warn".
      if (value.as_string() == kLevelNames[i]) return static_cast<LogLevel>(i);
    }
  }
  return std::nullopt;
}

bool ParseNames(const boost::json::value& value, std::vector<std::string>& out) {
  if (!value.is_array()) return false;
  out.clear();
  for (const auto& item : value.as_array()) {
    // May leave the list partly filled, which does no harm because FromJson then discards the
    // whole record.
    if (!item.is_string()) return false;
    out.emplace_back(item.as_string());
  }
  return true;
}

}  // namespace

std::optional<LoggSettings> LoggSettings::FromJson(std::string_view text) {
  boost::system::error_code ec;
  auto value = boost::json::parse(text, ec);
  if (ec || !value.is_object()) return std::nullopt;
  const auto& object = value.as_object();
  LoggSettings settings;
  if (auto* level = object.if_contains("logLevel")) {
    auto parsed = ParseLevel(*level);
    if (!parsed) return std::nullopt;
    settings.logLevel = *parsed;
  }
  if (auto* names = object.if_contains("tagsExclude"); names && !ParseNames(*names, settings.tagsExclude))
    return std::nullopt;
  if (auto* names = object.if_contains("tags"); names && !ParseNames(*names, settings.tags))
    return std::nullopt;
  return settings;
}

std::string LoggSettings::ToJson() const {
  boost::json::object object;
  // Written as a name, which ParseLevel reads back to the same level.
  object["logLevel"] = kLevelNames[static_cast<int>(logLevel)];
  object["tagsExclude"] = boost::json::value_from(tagsExclude);
  object["tags"] = boost::json::value_from(tags);
  return boost::json::serialize(object);
}

std::vector<std::string> LoggSettings::TagsIn(std::string_view source) {
  std::vector<std::string> found;
  for (const char* prefix : kTagPrefixes) {
    // Takes the quoted text that follows the prefix as the tag name.
    for (auto& name : StringUtils::FindAll(source, prefix, '"', '"', false)) found.push_back(std::move(name));
  }
  return found;
}

void LoggSettings::DetectTags(const std::vector<std::string>& exceptions, const std::vector<std::string>& must) {
  std::vector<std::string> detected;
  // Scripts come back in a map, so tags are gathered in order of script name; a tag declared twice
  // is listed twice.
  for (const auto& [name, source] : ScriptScanner::GetScripts(exceptions, must)) {
    for (auto& tag : TagsIn(source)) detected.push_back(std::move(tag));
  }
  tags = std::move(detected);
}

}  // namespace truco
