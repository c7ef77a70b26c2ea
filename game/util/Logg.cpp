/*
 * Filters tagged messages and passes the survivors to the engine's log. Each call picks its
 * settings, from the singleton while an engine is running or from a record held in a static
 * otherwise, then tests the level and tag, and only then builds the line.
 */
#include "game/util/Logg.h"

#include <algorithm>
#include <string>

#include "game/util/Resources.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace truco {

void Logg::Log(std::string_view tag, std::string_view message, LogLevel logLevel) {
  const std::optional<LoggSettings>* settings = nullptr;
  bool decorate = false;
  // The singleton is touched only with an engine present; without one, no object is made and tags
  // stay undecorated.
  if (engine::Engine::HasCurrent()) {
    settings = &instance()->settings;
    decorate = engine::Engine::Current().isEditor();
  } else {
    // Looked up on the first call without an engine and kept for the process, so later changes to
    // the resource are not picked up here.
    static const std::optional<LoggSettings> detached = FindSettings();
    settings = &detached;
  }
  if (!Passes(*settings, tag, logLevel)) return;
  engine::Debug::Log(FormatLine(tag, message, logLevel, decorate));
}

void Logg::LogVerbose(std::string_view tag, std::string_view message) { Log(tag, message, LogLevel::Info); }
void Logg::LogInfo(std::string_view tag, std::string_view message) { Log(tag, message, LogLevel::Info); }
void Logg::LogWarn(std::string_view tag, std::string_view message) { Log(tag, message, LogLevel::Warn); }
void Logg::LogError(std::string_view tag, std::string_view message) { Log(tag, message, LogLevel::Error); }

void Logg::LoadSetttings() {
  // Settings given to the constructor win over the resource record.
  if (!settings) settings = FindSettings();
}

std::optional<LoggSettings> Logg::FindSettings() {
  for (const auto& text : Resources::LoadFolder("Logg", ".json")) {
    if (auto record = LoggSettings::FromJson(text)) return record;
    // Goes straight to Debug, because Log may be waiting for this very lookup and would enter it
    // again.
    engine::Debug::LogWarning("Logg settings record unreadable, skipped");
  }
  return std::nullopt;
}

bool Logg::Passes(const std::optional<LoggSettings>& settings, std::string_view tag, LogLevel logLevel) {
  if (!settings) return true;
  // Relies on the enum values rising with severity: with a Warn threshold (2), Info (1) is dropped
  // and Warn passes.
  if (static_cast<int>(logLevel) < static_cast<int>(settings->logLevel)) return false;
  return std::none_of(settings->tagsExclude.begin(), settings->tagsExclude.end(),
                      [&](const std::string& muted) { return muted == tag; });
}

std::string Logg::FormatLine(std::string_view tag, std::string_view message, LogLevel logLevel, bool decorate) {
  std::string shown(tag);
  if (decorate) {
    shown = "<b>" + shown + "</b>";
    if (logLevel == LogLevel::Error) shown = "<color=red>" + shown + "</color>";
    if (logLevel == LogLevel::Warn) shown = "<color=yellow>" + shown + "</color>";
  }
  std::string line = std::move(shown);
  line += ' ';
  line += message;
  return line;
}

}  // namespace truco
