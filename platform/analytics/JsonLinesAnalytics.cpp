/*
 * Turns each setting and event into a JSON object appended to a file, with the time and the user
 * id known at that moment. The setters and LogEvent all end in Write, which filters, adds the
 * common fields, moves an oversized file aside and appends. The file is reopened for each line, so
 * no stream is held between calls.
 */
#include "platform/analytics/JsonLinesAnalytics.h"

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace analytics {
namespace json = boost::json;

JsonLinesAnalytics::JsonLinesAnalytics(JsonLinesOptions options) : options_(std::move(options)) {}

std::int64_t JsonLinesAnalytics::Now() const {
  if (options_.nowMs) return options_.nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool JsonLinesAnalytics::Available() {
  // Probes by opening for append, which creates a missing file and leaves existing lines alone.
  std::ofstream out(options_.path, std::ios::app);
  return bool(out);
}

void JsonLinesAnalytics::SetCollectionEnabled(bool enabled) {
  enabled_ = enabled;
  Write("collection", enabled ? "enabled" : "disabled", "");
}

void JsonLinesAnalytics::SetUserId(const std::string& userId) {
  userId_ = userId;
  Write("user_id", userId, "");
}

void JsonLinesAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  // Serialized first because Write parses the field text as JSON; a bare word would not parse.
  Write("user_property", name, json::serialize(json::value(value)));
}

void JsonLinesAnalytics::SetSessionTimeout(std::int64_t seconds) {
  sessionTimeoutMs_ = seconds * 1000;
  Write("session_timeout", std::to_string(seconds), "");
}

void JsonLinesAnalytics::LogEvent(const std::string& name, const Parameters& parameters) {
  const std::int64_t now = Now();
  // Session 0 means no event yet. With the default timeout a gap of exactly 1800000 ms continues
  // the session, and one more millisecond starts the next. The count also advances while
  // collection is off, since the filter is in Write.
  if (session_ == 0 || now - lastEventMs_ > sessionTimeoutMs_) ++session_;
  lastEventMs_ = now;
  json::object params;
  for (const auto& [key, value] : parameters) {
    std::visit([&](const auto& v) { params[key] = v; }, value);
  }
  Write("event", name, json::serialize(params));
}

void JsonLinesAnalytics::Write(const std::string& kind, const std::string& name, const std::string& fields) {
  // Settings are kept even while collection is off; events are not.
  if (!enabled_ && kind == "event") return;
  json::object line{{"t", Now()}, {"kind", kind}, {"name", name}};
  if (!userId_.empty()) line["user"] = userId_;
  if (kind == "event") {
    line["session"] = session_;
    boost::system::error_code ec;
    line["params"] = json::parse(fields, ec);
  } else if (!fields.empty()) {
    boost::system::error_code ec;
    line["value"] = json::parse(fields, ec);
  }
  std::error_code fsError;
  // The size is checked before appending, so the file can pass the limit by its last line. A
  // missing file sets fsError, which prevents the rename.
  if (std::filesystem::file_size(options_.path, fsError) > options_.maxBytes && !fsError) {
    std::filesystem::rename(options_.path, options_.path + ".1", fsError);
  }
  std::ofstream out(options_.path, std::ios::app);
  out << json::serialize(line) << "\n";
}

}  // namespace analytics
