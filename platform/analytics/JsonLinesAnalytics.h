#pragma once
// The analytics service of our own: every event and setting becomes one JSON
// line in a file in the data directory ({"t":<unix ms>,"kind":"event",
// "name":...,"params":{...},"user":...,"session":<n>}). A session ends after
// the session timeout without events; the next event starts a new one. The
// file is bounded: past maxBytes it moves to "<path>.1" and starts again.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/analytics/AnalyticsService.h"

namespace analytics {

struct JsonLinesOptions {
  std::string path;
  std::uintmax_t maxBytes = 4u << 20;
  std::function<std::int64_t()> nowMs;  // default: the system clock
};

class JsonLinesAnalytics : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit JsonLinesAnalytics(JsonLinesOptions options);

  bool Available() override;
  void SetCollectionEnabled(bool enabled) override;
  void SetUserId(const std::string& userId) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetSessionTimeout(std::int64_t seconds) override;
  void LogEvent(const std::string& name, const Parameters& parameters) override;

  const std::string& path() const { return options_.path; }

 private:
  void Write(const std::string& kind, const std::string& name, const std::string& fields);
  std::int64_t Now() const;

  JsonLinesOptions options_;
  bool enabled_ = true;
  std::string userId_;
  std::int64_t sessionTimeoutMs_ = 30 * 60 * 1000;
  std::int64_t session_ = 0;
  std::int64_t lastEventMs_ = 0;
};

}  // namespace analytics
