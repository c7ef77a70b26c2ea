#pragma once
// What Logg filters: a level threshold and muted tags. A record lives as JSON
// in the resource folder "Logg" (assets/resources/Logg/*.json):
//   {"logLevel": "Warn", "tagsExclude": ["ReviewAppManager"], "tags": []}
// "logLevel" may also be the number 0..3.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/util/LogLevel.h"

namespace truco {

struct LoggSettings {
  // Messages below it are dropped; one at it passes.
  LogLevel logLevel = LogLevel::Verbose;
  // Exact, case-sensitive tag names that are dropped at every level.
  std::vector<std::string> tagsExclude;
  // The tags the program declares, for whoever edits the record; logging
  // never reads it.
  std::vector<std::string> tags;

  // Nothing when the text is not a JSON object or a field has the wrong kind.
  static std::optional<LoggSettings> FromJson(std::string_view text);
  std::string ToJson() const;

  // Replaces `tags` with the names declared as tags in the program's sources
  // (ScriptScanner); on a device there are no sources and `tags` ends empty.
  void DetectTags(const std::vector<std::string>& exceptions = {}, const std::vector<std::string>& must = {});
  // The tag names declared in one source text, in order.
  static std::vector<std::string> TagsIn(std::string_view source);
};

}  // namespace truco
