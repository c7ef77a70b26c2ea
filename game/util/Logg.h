#pragma once
// Tagged logging with a level threshold and muted tags, for the sign-in,
// backend and review code (the rest of the game writes free-form lines to
// engine::Debug directly). A line is the tag, one space and the message, on
// the engine's ordinary log channel whatever the level.
//
// Logg is made on first use and kept across screen loads. Its settings are
// the record given to the component when a screen places it, or else the
// first record of the resource folder "Logg" (assets/resources/Logg/*.json,
// by file name); with none, nothing is filtered. When no engine is running
// (tools, servers) the same resource record filters the lines, with no
// object made. Inside the editor (EngineOptions::isEditor) tags are shown
// bold, and red or yellow for errors and warnings.
//
// A class that logs declares its tag as
//   static constexpr const char* Tag = "FacebookManager";
// which is how LoggSettings::DetectTags finds it. Main thread only.

#include <optional>
#include <string_view>

#include "game/util/LogLevel.h"
#include "game/util/LoggSettings.h"
#include "platform/engine/core/Singleton.h"

namespace truco {

class Logg : public engine::SingletonPersistanceAuto<Logg> {
 public:
  Logg() = default;
  explicit Logg(std::optional<LoggSettings> placedSettings) : settings(std::move(placedSettings)) {}

  static void Log(std::string_view tag, std::string_view message, LogLevel logLevel = LogLevel::Info);
  // Writes at Info: a Verbose threshold is never needed to see it.
  static void LogVerbose(std::string_view tag, std::string_view message);
  static void LogInfo(std::string_view tag, std::string_view message);
  static void LogWarn(std::string_view tag, std::string_view message);
  static void LogError(std::string_view tag, std::string_view message);

  // Loads the resource record unless one is already set.
  void LoadSetttings();
  static std::optional<LoggSettings> FindSettings();

  // Whether a message passes `settings`; without settings everything does.
  static bool Passes(const std::optional<LoggSettings>& settings, std::string_view tag, LogLevel logLevel);
  // The line as written; `decorate` adds the editor's bold and colour markup.
  static std::string FormatLine(std::string_view tag, std::string_view message, LogLevel logLevel,
                                bool decorate);

  std::optional<LoggSettings> settings;

 protected:
  void AwakeSingleton() override { LoadSetttings(); }
};

}  // namespace truco
